/*
 * Holds one program identity in a function-local static, built on first use; setting it replaces
 * the whole.
 */
#include "platform/ProgramIdentity.h"

namespace {

TProgramIdentity& Identity() {
    static TProgramIdentity identity;
    return identity;
}

} // namespace

const TProgramIdentity& ProgramIdentity() {
    return Identity();
}

void SetProgramIdentity(TProgramIdentity identity) {
    Identity() = std::move(identity);
}
