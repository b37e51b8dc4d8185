#pragma once
// The transition engine's share of the interpreter's fuzz game: the masks
// and shapes its seeds name, and a drawn frame after every moved one, so
// that each transition an input starts is drawn as well.

class CGameHarness;
class CDIBSnrBaseScreen;

// Full-size masks and shapes under the demo's names, and a tiny one ("TINY");
// "NOMASK" stays missing. False when a picture cannot be written.
bool AddTransitionPictures(CGameHarness& game);
// Draws the screen into the back buffer, as the main loop does after Move.
void DrawTransitionFrame(CDIBSnrBaseScreen& screen);
