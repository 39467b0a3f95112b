#include "edit/editState.h"

int32_t g_postReplaceCp = -1;
bool g_ephemeralClearFlag = false;
bool g_editingKnot = false;
bool g_forceEdit = false;
uint32_t g_redrawReason = 0;
uint32_t g_deleteMask = 0;
uint32_t g_textChunkUnits = 4096;
