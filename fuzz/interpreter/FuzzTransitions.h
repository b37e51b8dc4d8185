#pragma once
// The transition engine's share of the interpreter's fuzz game: the masks
// and shapes its seeds name.

class CGameHarness;

// Full-size masks and shapes under the demo's names, and a tiny one ("TINY");
// "NOMASK" stays missing. False when a picture cannot be written.
bool AddTransitionPictures(CGameHarness& game);
