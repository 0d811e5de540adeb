#pragma once

#include "core/coverage/chapter_coverage.h"
#include "core/models/story_models.h"

#include <QByteArray>
#include <QColor>
#include <QList>

#include <memory>

namespace talevar::cli {

// The coverage report as one HTML page that needs nothing else: inline styles, each chapter's
// location map as a heat map of visits (a PNG in a data: address, drawn by the map painter)
// and its run lengths as an inline SVG chart. No time of day and no random ids, so the same
// report gives the same bytes. stories holds the chapters in the report's order. Needs a
// QGuiApplication (text on the maps).
QByteArray coverageHtml(const CoverageReport& report, const QList<std::shared_ptr<const StoryCampaign>>& stories);

// The heat colour of a room entered `visits` times where the busiest room was entered `most`
// times; rooms never entered are grey.
QColor heatColor(qint64 visits, qint64 most);

} // namespace talevar::cli
