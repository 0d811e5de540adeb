/*
 * Builds two ordered lists of pictures to paint, tying an output path and a pixel size to a short
 * description and a motif call that is bound but not yet run. The picture() helper packs a motif
 * and its variant into a closure, so whoever walks a list only needs paint(canvas) and none of the
 * motif enums. Nothing is drawn while a list is built; drawing starts when a caller hands a canvas
 * of the entry's size to paint. The two lists share the helper and the item size, while their
 * folder prefixes are separate.
 */
#include "art_catalogue.h"

#include "art_canvas.h"
#include "motifs.h"

namespace talevar::art {

namespace {

// Sizes the screens need: square scenes for the story screen, wide covers for library cards
// and character cards, portraits for the character sheet, small squares for inventory rows.
const QSize kScene(1024, 1024);
// Covers are as wide as a scene but only 640 high, a ratio of 1.6 to 1. The store covers further
// down are 896 by 560, which is the same ratio; keep the two equal so that covers from both lists
// fit the same frame.
const QSize kCover(1024, 640);
// Half a scene's side, so a portrait has a quarter of its pixels: 262,144 against 1,048,576. Every
// paintPortrait entry uses this size, while the store list has a smaller portrait of its own.
const QSize kPortrait(512, 512);
// Both lists use this one for their items, unlike the other sizes, which storeCatalogue() replaces
// with its own. A change here therefore resizes shipped and store items together.
const QSize kItem(256, 256);

// The prefixes end in a slash because file names are joined on with a plain + and no separator is
// added: kCampaign + "cover.jpg" gives campaigns/sunken_vault/cover.jpg. Without the slash the
// folder and file names would run together.
const QString kCampaign = QStringLiteral("campaigns/sunken_vault/");
// Built from kCampaign, so it has to stay below it: globals in one source file are initialised in
// the order they are written. For a similar reason artCatalogue() must not be called from a global
// initialiser in another source file, whose turn relative to these strings is not fixed.
const QString kChapter1 = kCampaign + QStringLiteral("chapter_01/");
// The chapter folder is what keeps names apart: cover.jpg, undertow.jpg and drowned.jpg occur in
// both chapters with different variants, such as Deep::Undertow in the first and
// Deep::UndertowFlood in the second. Joining a name to the wrong prefix would still compile and
// could give two entries one path.
const QString kChapter2 = kCampaign + QStringLiteral("chapter_02/");

// Makes one entry and fixes which variant its motif will paint. Variant is deduced twice, from the
// motif's second parameter and from the last argument, and the two must agree, so paintHall with a
// Door value does not compile. The motif has to be a plain function that returns void and takes
// the canvas by reference and the variant by value; a lambda is not accepted, since deduction does
// not convert it to a function pointer.
template <typename Variant>
ArtPiece picture(const QString& path, QSize size, const char* subject, void (*motif)(ArtCanvas&, Variant),
                Variant variant)
{
    // The braces fill ArtPiece in declaration order: path, size, subject, paint. The closure
    // copies the function pointer and the variant, because it runs after this call has returned
    // and references to the parameters would dangle. The size is stored but not passed to the
    // motif, so the caller has to create the canvas from the entry's size. The subject is decoded
    // from UTF-8 into a string of its own and is not visible to the motif.
    return {path, size, QString::fromUtf8(subject), [motif, variant](ArtCanvas& c) { motif(c, variant); }};
}

} // namespace

// Builds a new list on every call, in the order of the table below. To add a picture, pick the
// prefix that gives its folder, the size for its kind and a variant its motif handles. The path
// has to be unique, because this function neither sorts nor checks for repeats. Editing a
// description does not change what the motif is told to paint; only the variant does.
QList<ArtPiece> artCatalogue()
{
    // One row traced: kChapter1 + "drained_shore.jpg" becomes
    // campaigns/sunken_vault/chapter_01/drained_shore.jpg at 1024 by 1024, and its paint member,
    // given a canvas c, calls paintShore(c, Shore::Dusk). The campaign cover runs the same
    // function at 1024 by 640, so a motif has to lay itself out from the canvas it gets. The last
    // group writes its folder out in full because it sits outside the campaign folder.
    return {
        // The campaign root: cover, fallback scene, default portrait, items.
        picture(kCampaign + "cover.jpg", kCover, "The cliff gate of Thrunhald burning gold above the drained lakebed, a lone figure with a lantern", paintShore, Shore::CampaignCover),
        picture(kCampaign + "default_scene.jpg", kScene, "A pillared hall knee-deep in black water, a drowned moon of light in the floor", paintHall, Hall::DefaultScene),
        picture(kCampaign + "character.jpg", kPortrait, "Maren Holloway, lakebed delver, goggles pushed up and rope over her shoulder", paintPortrait, Portrait::Delver),
        picture(kCampaign + "item_storm_lantern.jpg", kItem, "A brass storm lantern, its glass chimney full of flame", paintItem, Item::StormLantern),
        picture(kCampaign + "item_hemp_rope.jpg", kItem, "A coil of tarred hemp rope", paintItem, Item::Rope),
        picture(kCampaign + "item_healing_draught.jpg", kItem, "A stoppered clay flask of red cordial", paintItem, Item::Draught),
        picture(kCampaign + "item_ferry_token.jpg", kItem, "A hexagonal bronze token stamped with a lamp over a wave", paintItem, Item::FerryToken),
        picture(kCampaign + "item_rune_chalk.jpg", kItem, "A stub of white chalk flecked with gold, and the mark it draws", paintItem, Item::RuneChalk),
        picture(kCampaign + "item_warden_sigil.jpg", kItem, "A bronze disc inlaid with gold, stamped with an open hand", paintItem, Item::WardenSigil),
        picture(kCampaign + "item_tally_ledger.jpg", kItem, "A great ledger bound in green leather with brass clasps", paintItem, Item::Ledger),
        picture(kCampaign + "item_deep_pearl.jpg", kItem, "A glowing pearl on rotted red velvet", paintItem, Item::Pearl),
        picture(kCampaign + "item_sluice_key.jpg", kItem, "An iron key whose bow is a sluice wheel", paintItem, Item::SluiceKey),
        picture(kCampaign + "item_brass_cog.jpg", kItem, "A bright brass cog, thick as a loaf", paintItem, Item::BrassCog),
        picture(kCampaign + "item_thane_signet.jpg", kItem, "A black iron ring set with amber in which a flame moves", paintItem, Item::Signet),
        picture(kCampaign + "item_lantern_heart.jpg", kItem, "Aurhvel, a coal that beats like a heart", paintItem, Item::LanternHeart),

        // Chapter 1: The Warded Threshold.
        picture(kChapter1 + "cover.jpg", kCover, "A figure with a lantern before the great door and its three bands of runes", paintGate, Gate::ChapterCover),
        picture(kChapter1 + "drained_shore.jpg", kScene, "Dusk over the cracked lakebed; the gate burns halfway up the cliff", paintShore, Shore::Dusk),
        picture(kChapter1 + "wrecks.jpg", kScene, "Boat skeletons on the mud, a glint under the dwarven barge", paintShore, Shore::Wrecks),
        picture(kChapter1 + "hesk_fire.jpg", kScene, "An old dwarf woman hunched by a driftwood fire among the wrecks", paintShore, Shore::HeskFire),
        picture(kChapter1 + "warded_gate.jpg", kScene, "The granite door with carved thanes and three bands of glowing runes", paintGate, Gate::Warded),
        picture(kChapter1 + "ward_flare.jpg", kScene, "The ward flaring white-gold and throwing out rays", paintGate, Gate::Flare),
        picture(kChapter1 + "gate_open.jpg", kScene, "The door ajar, warm light pouring over a figure on the threshold", paintGate, Gate::Open),
        picture(kChapter1 + "antechamber.jpg", kScene, "Pillars in black water with gold lines at the waterline, a glowing pool", paintHall, Hall::Antechamber),
        picture(kChapter1 + "glowing_pool.jpg", kScene, "A round pool lit from far below, chains hanging into it", paintRound, Round::GlowingPool),
        picture(kChapter1 + "drowned_chains.jpg", kScene, "Under the water: chains, rising bubbles, gold light from the depths", paintDeep, Deep::Chains),
        picture(kChapter1 + "drowned.jpg", kScene, "A body sinking away from a small and fading light", paintDeep, Deep::Drowned),
        picture(kChapter1 + "thane_statues.jpg", kScene, "Three giant thanes lifting dark lamp cages, a ghost glow at their feet", paintWorks, Works::ThreeThanes),
        picture(kChapter1 + "tallykeeper.jpg", kScene, "The ghost of the Tallykeeper counting coins at a desk that is not there", paintFigure, Figure::Tallykeeper),
        picture(kChapter1 + "lamp_gallery.jpg", kScene, "A long corridor of hanging lamps, a few still burning", paintHall, Hall::LampsDark),
        picture(kChapter1 + "lamp_gallery_lit.jpg", kScene, "The corridor with every lamp lit and the ceiling map in gold leaf", paintHall, Hall::LampsLit),
        picture(kChapter1 + "counting_door.jpg", kScene, "A bronze door stamped with coins and a twelve-slot coin-lock", paintDoor, Door::CountingLock),
        picture(kChapter1 + "counting_room.jpg", kScene, "Rows of clerks' desks with columns of coins, a green ledger far off", paintHall, Hall::CountingRoom),
        picture(kChapter1 + "barracks.jpg", kScene, "A slope of rubble with bunk frames, bones and a glowing crack", paintWorks, Works::Barracks),
        picture(kChapter1 + "shrine.jpg", kScene, "The Deep Mother in her niche with a lit lamp, an offering bowl and a pearl", paintSanctum, Sanctum::Shrine),
        picture(kChapter1 + "sluice_bridge.jpg", kScene, "A five-span bridge over a chasm beside a pouring sluice, the third span broken", paintWorks, Works::SluiceBridge),
        picture(kChapter1 + "bridge_landing.jpg", kScene, "The far landing of the bridge, someone waiting with a shuttered lantern", paintWorks, Works::BridgeLanding),
        picture(kChapter1 + "sella_vane.jpg", kScene, "Sella Vane, salvager, in a harness of hooks and knives, lit from below", paintFigure, Figure::Sella),
        picture(kChapter1 + "undercroft.jpg", kScene, "A cathedral cistern of pillars in water, a drowned keeper on a ledge", paintHall, Hall::Undercroft),
        picture(kChapter1 + "undertow.jpg", kScene, "Water turning and turning in the dark", paintDeep, Deep::Undertow),
        picture(kChapter1 + "threshold_seal.jpg", kScene, "A bronze seal of rune rings around an open hand, seen from above", paintRound, Round::ThresholdSeal),
        picture(kChapter1 + "seal_open.jpg", kScene, "A spiral stair winding down into gold water", paintRound, Round::SealOpen),

        // Chapter 2: The Gilded Deep.
        picture(kChapter2 + "cover.jpg", kCover, "The vault of gold with the Lantern Heart floating over its dais", paintVault, Vault::ChapterCover),
        picture(kChapter2 + "drowned_stair.jpg", kScene, "A round hall where four ways meet, lit from the stair above", paintHall, Hall::DrownedStair),
        picture(kChapter2 + "forge_hall.jpg", kScene, "Rows of cold beehive forges, one coal still glowing", paintHall, Hall::Forges),
        picture(kChapter2 + "orla.jpg", kScene, "The ghost of Orla Gildwright holding tongs over a dead hearth", paintFigure, Figure::Orla),
        picture(kChapter2 + "forge_fire.jpg", kScene, "The forge roaring again, a smith hammering, a new cog glowing", paintFigure, Figure::ForgeFire),
        picture(kChapter2 + "fallen_warden.jpg", kScene, "A brass warden fallen face-down, the sigil bright in its back", paintFigure, Figure::FallenWarden),
        picture(kChapter2 + "gear_chapel.jpg", kScene, "A chapel filled with great bronze gears, one cog missing", paintWorks, Works::GearChapel),
        picture(kChapter2 + "archive.jpg", kScene, "Shelves of slate tablets and a black tablet in a gold frame", paintHall, Hall::Archive),
        picture(kChapter2 + "tomb_stair.jpg", kScene, "A narrow stair down to a low door with a lamp carved over it", paintSanctum, Sanctum::TombStair),
        picture(kChapter2 + "thane_tomb.jpg", kScene, "A thane in armour on a white bier under a shaft of gold light", paintSanctum, Sanctum::Tomb),
        picture(kChapter2 + "causeway.jpg", kScene, "A causeway over black water to a golden door and its brass guardian", paintWorks, Works::Causeway),
        picture(kChapter2 + "last_warden.jpg", kScene, "The Last Warden, a brass giant with a lamp for a heart", paintFigure, Figure::LastWarden),
        picture(kChapter2 + "warden_fight.jpg", kScene, "The Warden's brass fist raised over the reader on the causeway", paintFigure, Figure::WardenFight),
        picture(kChapter2 + "vault_door.jpg", kScene, "A disc of gold taller than three men, ringed with runes", paintDoor, Door::VaultDoor),
        picture(kChapter2 + "vault_hall.jpg", kScene, "Drifts of gold under a white dome, the Heart floating in its rune cage", paintVault, Vault::Hall),
        picture(kChapter2 + "sella_gold.jpg", kScene, "Sella Vane sitting on a heap of gold", paintFigure, Figure::SellaGold),
        picture(kChapter2 + "lantern_heart.jpg", kScene, "Hands closing around the burning Heart", paintVault, Vault::Heart),
        picture(kChapter2 + "flood.jpg", kScene, "The lake bursting in through the walls, someone running with a light", paintWorks, Works::Flood),
        picture(kChapter2 + "lightwell.jpg", kScene, "Looking up a broken shaft to a circle of night sky and one star", paintRound, Round::Lightwell),
        picture(kChapter2 + "undertow.jpg", kScene, "The undertow, with the Heart's light turning in it", paintDeep, Deep::UndertowFlood),
        picture(kChapter2 + "drowned.jpg", kScene, "Sinking into the deep where the gold lies in drifts", paintDeep, Deep::DrownedDeep),
        picture(kChapter2 + "surface_night.jpg", kScene, "Hollowmere full again under the stars, a figure on the shore holding a light", paintShore, Shore::NightEscape),
        picture(kChapter2 + "surface_dawn.jpg", kScene, "Dawn over the misty lakebed, the gate still glowing behind a walker", paintShore, Shore::Dawn),

        // Stock characters and the default portrait.
        picture(QStringLiteral("characters/character.jpg"), kPortrait, "A hooded adventurer whose face is lost in shadow", paintPortrait, Portrait::Default),
        picture(QStringLiteral("characters/kaleen_shadowmend.jpg"), kPortrait, "Kaleen Shadowmend, rogue, deep hood and knife harness", paintPortrait, Portrait::Rogue),
        picture(QStringLiteral("characters/torvald_emberhand.jpg"), kPortrait, "Torvald Emberhand, dwarf runesmith, helm and braided red beard", paintPortrait, Portrait::Runesmith),
        picture(QStringLiteral("characters/ysolde_marrow.jpg"), kPortrait, "Ysolde Marrow, tide witch, circlet and a floating sigil", paintPortrait, Portrait::TideWitch),
        picture(QStringLiteral("characters/aldous_venn.jpg"), kPortrait, "Aldous Venn, lamp warden, hooded with an open-hand pendant", paintPortrait, Portrait::LampWarden),
    };
}

QList<ArtPiece> storeCatalogue()
{
    // Three quarters of the shipped scene side, which leaves about 56 percent of the pixels:
    // 589,824 against 1,048,576. It stays square, so a variant shared with the shipped list keeps
    // its proportions.
    const QSize scene(768, 768);
    // Scaled by 0.875 from the shipped cover on both sides, 1024 to 896 and 640 to 560, which
    // keeps the 1.6 ratio.
    const QSize cover(896, 560);
    // Three quarters of kPortrait. Only the two character.jpg entries use it; Obelia, Lark, Hesper
    // and the abbess come from the same paintStorePortrait motif at scene size, so that motif has
    // to work at both 384 and 768 pixels.
    const QSize portrait(384, 384);
    // Paths here start at the campaign's own folder, without the campaigns/ part of the shipped
    // list, because they are taken as below the store folder.
    const QString ledger = QStringLiteral("saffron_ledger/");
    const QString market = ledger + QStringLiteral("chapter_01/");
    const QString noon = ledger + QStringLiteral("chapter_02/");
    const QString pilgrimage = QStringLiteral("white_pilgrimage/");
    // Ends in chapter_01/ just as market does. The campaign folder in front keeps the two apart,
    // so a picture joined to the wrong one would land in the other campaign.
    const QString road = pilgrimage + QStringLiteral("chapter_01/");
    const QString house = pilgrimage + QStringLiteral("chapter_02/");
    // Both campaigns follow one pattern: cover, character and items at the campaign root, then
    // scenes under the two chapter folders. The chapters have no cover of their own here, unlike
    // the shipped ones. The names cover.jpg and character.jpg occur once per campaign and stay
    // distinct through their prefix.
    return {
        // The Saffron Ledger.
        picture(ledger + "cover.jpg", cover, "Pennywharf at dusk over the Tallow Cut, barges and green domes, a figure with a lantern", paintTown, Town::Cover),
        picture(ledger + "character.jpg", portrait, "Juniper Fettle, licensed haggler, red hair tied back, quill behind her ear", paintStorePortrait, StorePortrait::Haggler),
        picture(ledger + "item_guild_writ.jpg", kItem, "A card sealed with saffron wax", paintWare, Ware::GuildWrit),
        picture(ledger + "item_loaded_dice.jpg", kItem, "Two bone dice showing sixes", paintWare, Ware::LoadedDice),
        picture(ledger + "item_honey_cake.jpg", kItem, "A square of honey cake on a napkin", paintWare, Ware::HoneyCake),
        picture(ledger + "item_saffron_pouch.jpg", kItem, "A twist of red paper with saffron threads", paintWare, Ware::SaffronPouch),
        picture(ledger + "item_pigeon_whistle.jpg", kItem, "A tin whistle shaped like a pigeon", paintWare, Ware::PigeonWhistle),
        picture(ledger + "item_saffron_ledger.jpg", kItem, "A fat ledger bound in orange calfskin with gold tooling", paintWare, Ware::SaffronLedger),
        picture(market + "scale_tavern.jpg", scene, "The Gilded Scale: beams, a hearth and a long counter", paintTown, Town::Tavern),
        picture(market + "obelia.jpg", scene, "Guildmistress Obelia Sallow in saffron silk in the tavern", paintStorePortrait, StorePortrait::Obelia),
        picture(market + "spice_market.jpg", scene, "Spice Street under striped awnings, sacks of spice and a crowd", paintTown, Town::Market),
        picture(market + "pigeon_loft.jpg", scene, "The pigeon post loft on the roofs, pigeons in the air", paintTown, Town::PigeonLoft),
        picture(market + "rooftops.jpg", scene, "Roofs running to the harbour, a figure in plum far off", paintTown, Town::Rooftops),
        picture(market + "canal_wharf.jpg", scene, "The Tallow Cut crowded with barges in evening light", paintTown, Town::Wharf),
        picture(market + "warehouse.jpg", scene, "Crates to the rafters in a shaft of light from the hatch", paintTown, Town::Warehouse),
        picture(market + "lark.jpg", scene, "Bartholomew Lark in a peacock hat aboard his barge", paintStorePortrait, StorePortrait::Lark),
        picture(market + "oyster_barge.jpg", scene, "Inside the Contented Oyster: velvet and a swinging chandelier", paintTown, Town::Barge),
        picture(market + "sunk.jpg", scene, "Sinking to the bottom of the canal, the light far above", paintDeep, Deep::Drowned),
        picture(noon + "counting_steps.jpg", scene, "A hundred steps crowded with creditors up to three green domes", paintTown, Town::Steps),
        picture(noon + "auction_hall.jpg", scene, "The Reckoning Hall, long desks and columns of coins", paintHall, Hall::CountingRoom),
        picture(noon + "bell_tower.jpg", scene, "The great green bell in its open tower over the roofs", paintTown, Town::BellTower),
        picture(noon + "debtors_tower.jpg", scene, "A round cell, a moonlit window and a figure counting beans", paintTown, Town::DebtorsTower),
        picture(noon + "reckoning_end.jpg", scene, "Noon over Pennywharf, saffron confetti on the wind", paintTown, Town::ReckoningEnd),

        // The White Pilgrimage.
        picture(pilgrimage + "cover.jpg", cover, "The House of Bells under the moon above the cairn road, a pilgrim with a candle", paintPeak, Peak::Cover),
        picture(pilgrimage + "character.jpg", portrait, "Brannoc Hale, bell-pilgrim, hooded, braided and bearded, rope over his shoulder", paintStorePortrait, StorePortrait::Pilgrim),
        picture(pilgrimage + "item_brothers_bell.jpg", kItem, "A small bronze hand-bell", paintWare, Ware::BrothersBell),
        picture(pilgrimage + "item_snow_candle.jpg", kItem, "A tallow candle in a tin cup", paintWare, Ware::SnowCandle),
        picture(pilgrimage + "item_butter_tea.jpg", kItem, "A leather flask with a bronze neck", paintWare, Ware::ButterTea),
        picture(pilgrimage + "item_ice_axe.jpg", kItem, "An ash-handled ice axe", paintWare, Ware::IceAxe),
        picture(pilgrimage + "item_grave_salt.jpg", kItem, "A heap of grey salt and a red paper twist", paintWare, Ware::GraveSalt),
        picture(road + "road_foot.jpg", scene, "Stone houses of Vessel Ford under moonlit peaks and cloud", paintPeak, Peak::RoadFoot),
        picture(road + "hesper.jpg", scene, "Hesper Gall, pale-eyed keeper, by her waystation fire", paintStorePortrait, StorePortrait::Hesper),
        picture(road + "cairn_road.jpg", scene, "Cairns with tied bells climbing a moonlit snow slope", paintPeak, Peak::CairnRoad),
        picture(road + "frozen_pilgrims.jpg", scene, "A line of frozen pilgrims kneeling in the snow", paintPeak, Peak::FrozenPilgrims),
        picture(road + "gorge_bridge.jpg", scene, "A sagging rope bridge over a blue-dark gorge", paintPeak, Peak::GorgeBridge),
        picture(road + "ice_cave.jpg", scene, "A monk standing inside blue ice", paintPeak, Peak::IceCave),
        picture(road + "whiteout.jpg", scene, "A pilgrim's candle in the white, a faceless shape beyond", paintPeak, Peak::Whiteout),
        picture(road + "the_quiet.jpg", scene, "The Quiet looming close in grey snow", paintPeak, Peak::TheQuiet),
        picture(road + "snow_shelter.jpg", scene, "A fire in a stone pilgrims' hut", paintPeak, Peak::SnowShelter),
        picture(road + "pass_top.jpg", scene, "The saddle of Kessen Pass and the dark House of Bells", paintPeak, Peak::PassTop),
        picture(house + "monastery_gate.jpg", scene, "The gate of the House of Bells with its tied bell", paintPeak, Peak::MonasteryGate),
        picture(house + "bell_court.jpg", scene, "A courtyard hung with tied bells, still grey monks below", paintPeak, Peak::BellCourt),
        picture(house + "abbess.jpg", scene, "The ghost of Mother Aud among the bells", paintStorePortrait, StorePortrait::Abbess),
        picture(house + "great_bell.jpg", scene, "The great bell wound in red thread under the moon", paintPeak, Peak::GreatBell),
        picture(house + "unringing.jpg", scene, "A figure bound in red thread on the tower stair", paintPeak, Peak::Unringing),
        picture(house + "dawn_bells.jpg", scene, "The great bell swinging free at dawn", paintPeak, Peak::DawnBells),
    };
}

} // namespace talevar::art
