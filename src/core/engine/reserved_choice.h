#pragma once

namespace talevar {

struct Choice;

// Choices the session controller carries out itself instead of the engine. Neither leads to a
// node of the chapter, so the engine never executes them and a content check follows no edge.
enum class ReservedChoice {
    None,           // an ordinary choice: the engine takes it
    RestartChapter, // id "restart_chapter" or type "restart": the chapter begins again
    NextChapter,    // id "next_chapter" (and no restart): the run moves on to the next chapter
};

// The one place that knows the reserved ids; a restart wins when a choice looks like both.
ReservedChoice reservedChoiceOf(const Choice& choice);

} // namespace talevar
