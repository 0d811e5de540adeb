#pragma once

// Every record of the content formats and of the game session.
#include "core/models/campaign_models.h"
#include "core/models/character_models.h"
#include "core/models/game_state.h"
#include "core/models/run_state.h"
#include "core/models/story_models.h"
