/*
 * Turns an InstallStep into a text equal to its enumerator's name, through one switch that
 * printing and reading code can share, so the spelling cannot drift between them.
 */
#pragma once

#include "core/services/campaign_installer.h"

namespace talevar::test {

// The step's name as the install helper prints it and the crash-safety tests read it.
inline const char* installStepName(InstallStep step) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a newly added step.
    switch (step) {
    case InstallStep::StagingCreated:
        return "StagingCreated";
    case InstallStep::JournalStarted:
        return "JournalStarted";
    case InstallStep::EntryWritten:
        return "EntryWritten";
    case InstallStep::EntryKept:
        return "EntryKept";
    case InstallStep::JournalReady:
        return "JournalReady";
    case InstallStep::OldSetAside:
        return "OldSetAside";
    case InstallStep::NewPlaced:
        return "NewPlaced";
    case InstallStep::OldRemoved:
        return "OldRemoved";
    case InstallStep::StagingRemoved:
        return "StagingRemoved";
    case InstallStep::JournalRemoved:
        return "JournalRemoved";
    }
    // Reached for a value that matches no case; callers still get a printable string, not null.
    return "?";
}

} // namespace talevar::test
