#pragma once

#include <QList>
#include <QString>

namespace talevar {

// One line of check's report: "error|warning: <file>: <where>: <what>".
struct Finding {
    bool isError = false;
    QString file;
    QString where; // JSON path or "(document)"; empty when `what` carries its own place
    QString what;
};

using Findings = QList<Finding>;

} // namespace talevar
