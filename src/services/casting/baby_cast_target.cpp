/*
 * Linear search by id: a match is overwritten in place, keeping list order; otherwise the target
 * is appended.
 */
#include "services/casting/baby_cast_target.h"

void storeTargetById(BabyCastTargetList &targets, const BabyCastTarget &target)
{
    for (BabyCastTarget &stored : targets) {
        if (stored.id == target.id) {
            stored = target;
            return;
        }
    }
    targets.append(target);
}
