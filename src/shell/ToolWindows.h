#pragma once

// The recording windows the main window opens: the wave editor and the
// recording window over an accompaniment.
#include "shell/RecordForm.h"
#include "shell/WaveEditorForm.h"
