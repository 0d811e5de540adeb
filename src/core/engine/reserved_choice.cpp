/*
 * Classifies a choice by exact, case-sensitive comparison of its id and type; its target,
 * conditions and actions play no part in the result.
 */
#include "core/engine/reserved_choice.h"

#include "core/models/story_models.h"

namespace talevar {

ReservedChoice reservedChoiceOf(const Choice& choice) {
    if (choice.id == QLatin1String("restart_chapter") || choice.type == QLatin1String("restart"))
        return ReservedChoice::RestartChapter;
    if (choice.id == QLatin1String("next_chapter"))
        return ReservedChoice::NextChapter;
    return ReservedChoice::None;
}

} // namespace talevar
