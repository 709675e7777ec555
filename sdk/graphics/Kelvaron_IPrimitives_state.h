#ifndef KELVARON_IPRIMITIVES_STATE_H
#define KELVARON_IPRIMITIVES_STATE_H

struct PrimitivesState
{
    int collisionMethod = 1;   // 0 bounding boxes, n >= 1 pixel test every n-th pixel
};

#endif
