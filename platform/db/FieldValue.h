#pragma once

// A column value as a statutory file's field reads it, for the named formats of platform/text.

#include "platform/db/Variant.h"
#include "platform/text/FieldFormat.h"

namespace db {

// Integers and floats as exact numbers (a float by its shortest text), booleans as 1 or 0,
// dates as dates, texts and blobs as texts.
text::FieldValue ToFieldValue(const Variant& value);

} // namespace db
