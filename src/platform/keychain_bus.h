#pragma once

/**
 * What the session's D-Bus says about the keychain services QtKeychain talks to on Linux (the Secret Service and
 * KWallet). Asked only after a keychain job failed, to tell "this session has no keychain" from a keychain that
 * refused: QtKeychain reports both as the same error kind. Blocks for at most a few seconds on the calling thread.
 */
namespace KeychainBus {

/// True when the session bus can be reached and one of the keychain services runs there or can be started
/// there. Always true on platforms whose keychain is not on D-Bus.
bool hasKeychainService();

} // namespace KeychainBus
