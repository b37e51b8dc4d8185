#pragma once
// The picture side of the scenario screen. This compositor has no layers
// yet: it shows a black page and accepts the interpreter's calls.

#include <cstdint>

class CDIBImage;

class CDIBSnrVVram {
public:
    CDIBSnrVVram() = default;
    virtual ~CDIBSnrVVram() = default;
    CDIBSnrVVram(const CDIBSnrVVram&) = delete;
    CDIBSnrVVram& operator=(const CDIBSnrVVram&) = delete;

    virtual bool Initialize() { return true; }
    virtual void Release() {}
    // Once per frame; the result is the screen's Move result.
    virtual int32_t Move(bool skip) {
        (void)skip;
        return 0;
    }
    // The page on display into `target`.
    virtual void Draw(CDIBImage* target);
    virtual void Blt(CDIBImage* target);
};
