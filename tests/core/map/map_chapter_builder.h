/*
 * Builds a StoryCampaign in memory through chained calls. MapChapter owns the story, and node()
 * returns a NodeBuilder that writes choices and assets straight into the stored node, so there is
 * no final build step.
 */
#pragma once

// Chapters for map tests, written node by node:
//   MapChapter c("s");
//   c.node("s").go("a").check("b", "c");
//   c.node("a").at("Shared Hall");
// Rooms are the node titles unless at() sets a "location" asset.

#include "core/models/story_models.h"

#include <QString>

#include <memory>

namespace talevar::test {

class MapChapter {
public:
    // Holds a reference to a node inside the chapter's story, so it must not outlive the
    // MapChapter it came from.
    class NodeBuilder {
    public:
        explicit NodeBuilder(StoryNode& node) : m_node(node) {}
        NodeBuilder& go(const QString& target, const QString& type = QStringLiteral("navigate")) {
            Choice c;
            // Numbers the choice by how many the node already has: c0, c1 and so on. check()
            // counts the same way, so ids stay unique within a node.
            c.id = QStringLiteral("c%1").arg(m_node.choices.size());
            c.type = type;
            c.targetNode = target;
            m_node.choices.append(c);
            return *this;
        }
        NodeBuilder& restart(const QString& target) { return go(target, QStringLiteral("restart")); }
        // Leaves targetNode unset and stores both outcomes in rollDetails, which lets tests tell a
        // check from direct navigation.
        NodeBuilder& check(const QString& success, const QString& failure) {
            Choice c;
            c.id = QStringLiteral("c%1").arg(m_node.choices.size());
            c.type = QStringLiteral("roll");
            RollDetails roll;
            roll.successNode = success;
            roll.failureNode = failure;
            c.rollDetails = roll;
            m_node.choices.append(c);
            return *this;
        }
        NodeBuilder& at(const QString& location) {
            m_node.assets.insert(QStringLiteral("location"), location);
            return *this;
        }

    private:
        StoryNode& m_node;
    };

    explicit MapChapter(const QString& start = QStringLiteral("s")) { m_story.startingNode = start; }

    // Adds the node (titled with its id) or returns the one already added.
    NodeBuilder node(const QString& id) {
        if (!m_story.nodes.contains(id)) {
            StoryNode n;
            n.id = id;
            n.title = id;
            m_story.nodes.insert(id, n);
        }
        return NodeBuilder(*m_story.nodes.find(id));
    }
    MapChapter& titled(const QString& title) {
        m_story.title = title;
        return *this;
    }
    StoryCampaign& story() { return m_story; }
    // Copies the story, so changes made through the builder afterwards do not reach it, unlike the
    // reference from story().
    std::shared_ptr<const StoryCampaign> shared() const { return std::make_shared<const StoryCampaign>(m_story); }

private:
    StoryCampaign m_story;
};

} // namespace talevar::test
