/*
 * Both drawing calls fill the whole target with opaque black and ignore a null target.
 */
#include "graphics/scene/DIBSnrVVram.h"

#include "graphics/image/DIBImage.h"

void CDIBSnrVVram::Draw(CDIBImage* target) {
    if (target) target->FillFull(0xFF000000u);
}

void CDIBSnrVVram::Blt(CDIBImage* target) {
    if (target) target->FillFull(0xFF000000u);
}
