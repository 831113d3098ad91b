/*
 * Scores the current quality label and appends it to the history.
 */
#include "features/streaming/session/stream_screen_state.h"

void StreamScreenState::_recordQualitySample()
{
    appendQualitySample(_qualityHistory, QualitySample { qualityScoreForLabel(_quality) });
}
