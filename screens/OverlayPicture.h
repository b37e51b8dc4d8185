#pragma once
// What the screens laid over another share: their background is the
// opener's whole picture with one full-screen picture blended over it.

#include <cstdint>

class CBaseGame;
class CDIBImage;
class CDIBSprite;

// The opener's picture into `target`, then cell 0 of `picture` (if any) at (0, 0).
void PaintOverOpener(CBaseGame* opener, CDIBSprite* picture, CDIBImage* target);
// Reads `name` from the sprite cache into `picture`; false after the read
// error box naming `object` and the picture.
bool ReadPicture(const char* object, const char* name, CDIBSprite*& picture);
// Gives `picture` back to the sprite cache and forgets it.
void GiveBackPicture(CDIBSprite*& picture);
// The arrow keys and Tab give the focus to control `id` when no control of
// `screen` has it, so that a screen laid over another can be played with the
// keyboard alone; from there the navigation rows take over. Called after the
// controls' Move, so that the request is applied in the same frame.
void FocusOnNavigationKey(CBaseGame* screen, int32_t id);
