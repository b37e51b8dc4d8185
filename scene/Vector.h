#pragma once
// CVector: a point or direction of the camera's space, four floats.

class CVector {
public:
    CVector() = default;
    CVector(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}

    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};
