#pragma once

// The weight of a component element: how strongly it is selected (soft selection) and its
// weight across a symmetry seam.
class MWeight {
public:
    MWeight() = default;
    MWeight(float influence, float seam) : influenceValue(influence), seamValue(seam) {}
    float influence() const { return influenceValue; }
    float seam() const { return seamValue; }
    void setInfluence(float value) { influenceValue = value; }
    void setSeam(float value) { seamValue = value; }

private:
    float influenceValue = 1.0F;
    float seamValue = 0.0F;
};
