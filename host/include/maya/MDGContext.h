#pragma once

// The context a node is evaluated in. This host evaluates in the normal context only.
class MDGContext {
public:
    MDGContext() = default;
    bool isNormal() const { return normal; }

    static MDGContext fsNormal;

private:
    bool normal = true;
};
