#pragma once

// The recording windows the main window opens: the wave editor and the
// recording window over an accompaniment.
#include "audioui/RecordForm.h"
#include "audioui/WaveEditorForm.h"
