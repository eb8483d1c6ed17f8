#include "tests/declarations/gia/GiaFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

namespace {

using namespace giatest;

class GiaArquivoTest : public GiaTest {};

} // namespace
