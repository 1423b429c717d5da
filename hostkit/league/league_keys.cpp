// The league's signatures. libsodium is made ready once before its first use; it can only fail
// to when the system gives it no random source, which no board runs without.
#include "hostkit/league/league_keys.h"

#include <sodium.h>

#include <cstdlib>

namespace hostkit::league {
namespace {

void ReadySodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) std::abort();
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

KeyPair MakeKeyPair() {
  ReadySodium();
  KeyPair pair;
  crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
  return pair;
}

PublicKey PublicKeyOf(const SecretKey& secret_key) {
  PublicKey key{};
  crypto_sign_ed25519_sk_to_pk(key.data(), secret_key.data());
  return key;
}

Signature SignBytes(std::string_view bytes, const SecretKey& secret_key) {
  ReadySodium();
  Signature signature{};
  crypto_sign_detached(signature.data(), nullptr, Bytes(bytes), bytes.size(), secret_key.data());
  return signature;
}

bool SignatureHolds(std::string_view bytes, const Signature& signature, const PublicKey& key) {
  ReadySodium();
  return crypto_sign_verify_detached(signature.data(), Bytes(bytes), bytes.size(), key.data()) == 0;
}

}  // namespace hostkit::league
