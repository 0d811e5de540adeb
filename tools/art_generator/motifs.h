#pragma once

namespace talevar::art {

class ArtCanvas;

// Every motif paints a whole picture onto the canvas it is given; `variant` selects one of
// the close relatives a motif knows (the same place by day and by night, before and after).

// Outdoors on Hollowmere: the drained lakebed, the wrecks, Hesk's fire, the shore at the end.
enum class Shore { Dusk, Wrecks, HeskFire, NightEscape, Dawn, CampaignCover };
void paintShore(ArtCanvas& c, Shore variant);

// The Warded Gate up close.
enum class Gate { Warded, Flare, Open, ChapterCover };
void paintGate(ArtCanvas& c, Gate variant);

// Halls seen down their length: pillars, lamps, desks, forges, shelves over a wet floor.
enum class Hall { Antechamber, LampsDark, LampsLit, CountingRoom, Forges, Archive, DrownedStair,
                  Undercroft, DefaultScene };
void paintHall(ArtCanvas& c, Hall variant);

// Doors of bronze and gold filling the picture.
enum class Door { CountingLock, VaultDoor };
void paintDoor(ArtCanvas& c, Door variant);

// Looking straight down (or up) at something round: pools, seals, stairs, shafts.
enum class Round { GlowingPool, ThresholdSeal, SealOpen, Lightwell };
void paintRound(ArtCanvas& c, Round variant);

// Under the water: chains, the undertow, drowning.
enum class Deep { Chains, Undertow, Drowned, DrownedDeep, UndertowFlood };
void paintDeep(ArtCanvas& c, Deep variant);

// Great stone and metal shapes: the three thanes, the gear chapel, the causeway, the flood.
enum class Works { ThreeThanes, GearChapel, Causeway, Flood, Barracks, SluiceBridge, BridgeLanding };
void paintWorks(ArtCanvas& c, Works variant);

// Small holy places: the Mother's shrine, the thane's tomb and the stair down to it.
enum class Sanctum { Shrine, Tomb, TombStair };
void paintSanctum(ArtCanvas& c, Sanctum variant);

// The vault itself and the Heart.
enum class Vault { Hall, Heart, ChapterCover };
void paintVault(ArtCanvas& c, Vault variant);

// People and guardians met along the way, shown in their place.
enum class Figure { Tallykeeper, Sella, SellaGold, Orla, ForgeFire, FallenWarden, LastWarden, WardenFight };
void paintFigure(ArtCanvas& c, Figure variant);

// Head-and-shoulders portraits of the playable characters.
enum class Portrait { Delver, Rogue, Runesmith, TideWitch, LampWarden, Default };
void paintPortrait(ArtCanvas& c, Portrait variant);

// Single objects on a dark ground, for the inventory.
enum class Item { StormLantern, Rope, Draught, FerryToken, RuneChalk, WardenSigil, Ledger, Pearl,
                  SluiceKey, BrassCog, Signet, LanternHeart };
void paintItem(ArtCanvas& c, Item variant);

// The store campaigns. Pennywharf, the trade city: canals, markets, roofs, rooms and the
// Counting House.
enum class Town { Cover, Tavern, Market, PigeonLoft, Rooftops, Wharf, Warehouse, Barge, Steps, BellTower,
                  DebtorsTower, ReckoningEnd };
void paintTown(ArtCanvas& c, Town variant);

// Kessen Pass under snow: the Cairn Road, the gorge, the white, the House of Bells.
enum class Peak { Cover, RoadFoot, CairnRoad, FrozenPilgrims, GorgeBridge, IceCave, Whiteout, TheQuiet,
                  SnowShelter, PassTop, MonasteryGate, BellCourt, GreatBell, Unringing, DawnBells };
void paintPeak(ArtCanvas& c, Peak variant);

// People of the store campaigns, each in their own place.
enum class StorePortrait { Haggler, Obelia, Lark, Pilgrim, Hesper, Abbess };
void paintStorePortrait(ArtCanvas& c, StorePortrait variant);

// The store campaigns' inventory.
enum class Ware { GuildWrit, LoadedDice, HoneyCake, SaffronPouch, PigeonWhistle, SaffronLedger, BrothersBell,
                  SnowCandle, ButterTea, IceAxe, GraveSalt };
void paintWare(ArtCanvas& c, Ware variant);

} // namespace talevar::art
