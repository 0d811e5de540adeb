/*
 * Builds the JSON of a chapter with a given number of like-shaped rooms, so that sizes differ
 * while the content per room stays the same. Each size is generated on first request and served
 * from a static cache afterwards.
 */
#pragma once

#include <QByteArray>

#include <map>
#include <string>

namespace talevar::bench {

// A chapter file shaped like authored content: segments with conditions, navigate choices,
// a skill check with branch actions, assets, and milestones.
inline const QByteArray& chapterText(int nodeCount) {
    // std::map leaves its elements in place on insertion, so a returned reference stays valid
    // while other sizes are added.
    static std::map<int, QByteArray> texts;
    QByteArray& text = texts[nodeCount];
    // Empty marks a size not built yet; a finished text is never empty, as even a count of 0
    // yields the header and closing braces.
    if (!text.isEmpty())
        return text;
    // Wraps an index into the chapter, negative ones too: with 100 nodes, -1 % 100 is -1, plus 100
    // gives node_99, where room 0 leads on a failed roll.
    const auto node = [nodeCount](long long i) {
        return "node_" + std::to_string(((i % nodeCount) + nodeCount) % nodeCount);
    };
    std::string out = R"({"chapter_title":"Synthetic","starting_node":"node_0","milestones":{)";
    for (int m = 0; m < 32; ++m)
        out += (m ? "," : "") + ("\"flag_" + std::to_string(m)) + R"(":{"title":"Milestone","is_required":true})";
    out += R"(},"nodes":{)";
    for (long long i = 0; i < nodeCount; ++i) {
        // Modulo 32 keeps to the milestones declared above: node 33 uses flag_1.
        const std::string flag = "flag_" + std::to_string(i % 32);
        out += (i ? ",\"" : "\"") + node(i) + R"(":{"id":")" + node(i) + R"(","title":"Room )" + std::to_string(i) +
               R"(","text":"A plain room.","assets":{"location":"room_)" + std::to_string(i % 50) +
               R"(","illustration":"hall.jpg"},"description_segments":[{"text":"You stand in a room. ","condition":"always"},)"
               R"({"text":"A torch burns.","condition":"flags.)" + flag + R"("}],"choices":[)"
               R"({"id":"onward","text":"Go on","target_node":")" + node(i * 7919 + 1) +
               R"(","actions":[{"type":"SET_FLAG","key":")" + flag + R"(","value":true},{"type":"ADD_WEALTH","value":3}]},)"
               R"({"id":"side","text":"Side passage","conditions":["flags.)" + flag + R"("],"target_node":")" +
               node(i + 17) + R"("},)"
               R"({"id":"search","text":"Search","type":"roll","roll_details":{"attribute":"wisdom","skill":"perception","dc":12,)"
               R"("success_node":")" + node(i + 1) + R"(","failure_node":")" + node(i - 1) +
               R"(","success_actions":[{"type":"HEAL","formula":"1d4"}],"failure_actions":[{"type":"DEAL_DAMAGE","formula":"1d6+1"}]}}]})";
    }
    out += "}}";
    text = QByteArray::fromStdString(out);
    return text;
}

} // namespace talevar::bench
