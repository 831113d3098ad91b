#pragma once

/**
 * The platform's in-app store review request: whether one can be made, and making it. A desktop installed from
 * the distribution's packages has no store to ask, so DesktopStoreReview answers that none is available; a build
 * for a store can supply its own.
 */
class StoreReview
{
public:
    virtual ~StoreReview() = default;
    virtual bool isAvailable() = 0;
    /// True once the platform has taken the request; false when it failed.
    virtual bool request() = 0;
};

class DesktopStoreReview final : public StoreReview
{
public:
    bool isAvailable() override { return false; }
    bool request() override { return false; }
};
