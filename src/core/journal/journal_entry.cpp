/*
 * Writes journal entries as JSON objects and reads them back. Writing leaves out parts that carry
 * nothing, and reading fills a missing key with the matching default, so both directions must
 * agree on key names and defaults. One table translates the kind both ways. The sequence is not
 * part of the JSON, so an entry read back has 0 there until it is set elsewhere.
 */
#include "core/journal/journal_entry.h"

namespace talevar {
namespace {

struct KindName {
    JournalEntry::Kind kind;
    const char* name;
};
// A new kind needs a row here, or it is written as "choice" and reads back as one. Renaming an
// entry has the same effect on journals already written with the old name.
constexpr KindName kKinds[] = {
    {JournalEntry::Kind::Start, "start"},     {JournalEntry::Kind::Choice, "choice"},
    {JournalEntry::Kind::Roll, "roll"},       {JournalEntry::Kind::Restart, "restart"},
    {JournalEntry::Kind::NextChapter, "next_chapter"},
};

Json namesJson(const QStringList& names) {
    Json list = Json::array();
    for (const QString& n : names)
        list.push_back(json::str(n));
    return list;
}

// A missing list reads as empty, but an element that is not a text is an error, reported with its
// index so that the message points at the exact element.
QStringList namesOf(const json::ObjectReader& r, const char* key) {
    QStringList names;
    if (const Json* list = r.array(key)) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& n = (*list)[i];
            if (!n.is_string())
                json::fail(json::indexPath(r.pathOf(key), i), "a text", n);
            names.append(json::qstr(n.get<std::string>()));
        }
    }
    return names;
}

} // namespace

QString journalKindName(JournalEntry::Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return QStringLiteral("choice");
}

Json JournalEntry::toJson() const {
    Json j = Json::object();
    j["kind"] = json::str(journalKindName(kind));
    j["chapter"] = json::str(chapter);
    j["chapter_title"] = json::str(chapterTitle);
    j["node"] = json::str(nodeId);
    j["room"] = json::str(roomName);
    j["passage"] = json::str(passage);
    // Either one being set writes both keys, so a choice with an id but no text keeps an empty
    // "choice_text".
    if (!choiceId.isEmpty() || !choiceText.isEmpty()) {
        j["choice_id"] = json::str(choiceId);
        j["choice_text"] = json::str(choiceText);
    }
    if (roll) {
        j["roll"] = Json{{"natural", roll->natural}, {"modifier", roll->modifier}, {"skill_bonus", roll->skillBonus},
                         {"total", roll->total},     {"dc", roll->dc},             {"success", roll->success}};
    }
    // Only differences are written: a step that gained 5 wealth and nothing else gets "changes"
    // with the single key "wealth". The zeros and empty lists left out come back as fromJson's
    // defaults.
    if (!changes.isEmpty()) {
        Json c = Json::object();
        if (!changes.itemsGained.isEmpty())
            c["items_gained"] = namesJson(changes.itemsGained);
        if (!changes.itemsLost.isEmpty())
            c["items_lost"] = namesJson(changes.itemsLost);
        if (changes.wealth)
            c["wealth"] = changes.wealth;
        if (changes.hitPoints)
            c["hit_points"] = changes.hitPoints;
        if (changes.energy)
            c["energy"] = changes.energy;
        j["changes"] = std::move(c);
    }
    // The four marks are written only when true; a missing one reads as false.
    if (death)
        j["death"] = true;
    if (noReturn)
        j["no_return"] = true;
    if (completed)
        j["completed"] = true;
    if (debug)
        j["debug"] = true;
    j["time"] = json::str(time);
    return j;
}

JournalEntry JournalEntry::fromJson(const Json& j) {
    json::ObjectReader r(j, QString());
    JournalEntry e;
    const QString kind = r.string("kind", QStringLiteral("choice"));
    // The struct's own default is Start, so the fallback has to be set here: a missing or unknown
    // kind becomes a choice instead of an error.
    e.kind = Kind::Choice;
    for (const KindName& k : kKinds)
        if (kind == QLatin1String(k.name))
            e.kind = k.kind;
    e.chapter = r.string("chapter", QString());
    e.chapterTitle = r.string("chapter_title", QString());
    e.nodeId = r.string("node", QString());
    e.roomName = r.string("room", QString());
    e.passage = r.string("passage", QString());
    e.choiceId = r.string("choice_id", QString());
    e.choiceText = r.string("choice_text", QString());
    // Without the key the optional stays empty, while an empty object gives a failed roll of
    // zeros; the two remain distinct.
    if (const Json* roll = r.object("roll")) {
        // The nested reader gets the full path, so an error inside it names its place in the whole
        // entry.
        json::ObjectReader rr(*roll, r.pathOf("roll"));
        e.roll = JournalRoll{rr.whole("natural", 0), rr.whole("modifier", 0),
                             rr.whole("skill_bonus", 0), rr.whole("total", 0),
                             rr.whole("dc", 0), rr.boolean("success", false)};
    }
    if (const Json* changes = r.object("changes")) {
        json::ObjectReader c(*changes, r.pathOf("changes"));
        e.changes.itemsGained = namesOf(c, "items_gained");
        e.changes.itemsLost = namesOf(c, "items_lost");
        // Wealth is a 64-bit amount, unlike the int differences beside it, and needs the wider
        // reader.
        e.changes.wealth = c.whole64("wealth", 0);
        e.changes.hitPoints = c.whole("hit_points", 0);
        e.changes.energy = c.whole("energy", 0);
    }
    e.death = r.boolean("death", false);
    e.noReturn = r.boolean("no_return", false);
    e.completed = r.boolean("completed", false);
    e.debug = r.boolean("debug", false);
    e.time = r.string("time", QString());
    return e;
}

} // namespace talevar
