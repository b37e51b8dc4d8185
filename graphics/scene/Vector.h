#pragma once
// CVector: a point or direction of the camera's space, four floats.

class CVector {
public:
    CVector() = default;
    CVector(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}

    // The length of x, y, z; w does not count.
    float Length() const;
    // Scales x, y, z to length 1 and sets w to 0; a zero vector stays zero.
    void Normalize3();

    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};
