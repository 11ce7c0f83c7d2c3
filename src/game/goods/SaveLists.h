#pragma once
// Hands the save record's stock lists their sources: every active shelf and
// pile reports its product id and count when a snapshot is taken.
void RegisterGoodsSaveSources();
