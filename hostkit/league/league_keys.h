// Ed25519 keys and signatures of the league, through libsodium.
#pragma once

#include <span>
#include <string_view>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

struct KeyPair {
  PublicKey public_key{};
  SecretKey secret_key{};
};

// A new key pair from the system's random source.
KeyPair MakeKeyPair();

// The public half a secret key holds.
PublicKey PublicKeyOf(const SecretKey& secret_key);

Signature SignBytes(std::string_view bytes, const SecretKey& secret_key);
bool SignatureHolds(std::string_view bytes, const Signature& signature, const PublicKey& key);

}  // namespace hostkit::league
