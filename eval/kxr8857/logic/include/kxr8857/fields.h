// The KXR8857 field set: the shared engine's store, addressed by the KXR8857
// field enumeration only (kxr8857_layout.h).
#pragma once

#include <cstddef>

#include "kxeval/fields.h"

namespace kxr8857 {

enum class F : std::size_t;

using kxeval::FieldKind;
using kxeval::FieldSpec;
using kxeval::FieldWrite;
using kxeval::RegisterLayout;
using kxeval::WordShape;
using kxeval::fieldRefusalText;
using kxeval::write;
using Kxr8857Fields = kxeval::FieldSetOf<F>;

}  // namespace kxr8857
