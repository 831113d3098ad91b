#pragma once

#include <memory>

#include <QString>

class QLockFile;

/**
 * One app instance writes a profile at a time: a lock file in the profile's config folder, held for the whole
 * run. A second instance on the same profile (a second login of the same user, with its own runtime folder) finds
 * it held, hands its link to the holder through the hand-over socket the holder named beside the lock, or else
 * tells the user that the profile is in use; either way it ends without writing anything of the profile.
 *
 * A lock left by an instance that ended abruptly is taken over (QLockFile checks that its process still runs).
 */
class ProfileLock
{
public:
    /// The lock of the default profile: "<config>/Velmora/profile.lock".
    static QString defaultPath();

    /// What a start of the app does about the profile.
    enum class Claim {
        Held,       ///< this start holds the profile now and goes on
        HandedOver, ///< another instance holds it and took this start's link: this start ends
        InUse,      ///< another instance holds it and could not be reached: this start says so and ends
        /// the profile's folder cannot be written (a read-only or full disk): no instance can change the profile,
        /// so this start goes on without the lock, shows what is stored and says why nothing can be kept
        FolderNotWritable,
    };

    explicit ProfileLock(const QString &path = defaultPath());
    ~ProfileLock();
    ProfileLock(const ProfileLock &) = delete;
    ProfileLock &operator=(const ProfileLock &) = delete;

    /// Takes the profile for this start, naming `ownHandOverPath` to later starts, or hands `link` to the instance
    /// that holds it.
    Claim claim(const QString &link, const QString &ownHandOverPath);
    /// Takes the lock at once or not at all; true when this instance holds it now.
    bool tryLock();
    /// After a failed tryLock(): true when the lock could not be made at all (the folder cannot be written), false
    /// when another instance holds it.
    bool folderNotWritable() const { return _folderNotWritable; }
    /// The profile's folder, where the lock lives.
    QString folder() const;
    /// Names the holder's link hand-over socket for later instances (after tryLock() succeeded).
    void publishHandOverPath(const QString &socketPath);
    /// The hand-over socket the holder published; empty when it published none.
    QString holderHandOverPath() const;
    /// The process id of the holder as the lock file says, 0 when unknown.
    qint64 holderPid() const;

private:
    QString handOverNotePath() const;

    QString _path;
    std::unique_ptr<QLockFile> _lock;
    bool _folderNotWritable = false;
};
