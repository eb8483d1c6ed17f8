// Invokable interfaces: the service ports a contract declares, with their operations in
// declared order, described so that the registries and tests can read them.
#pragma once

#include "platform/soap/Remotable.h"

#include <span>
#include <string_view>

namespace soap {

// Base of every service port.
class IInvokable {
public:
    virtual ~IInvokable() = default;
};

enum class ParamMode : std::uint8_t {
    Value,    // a scalar passed by value
    ConstRef, // a message object (decimal and date-time wrappers included) or list, read-only
    InOut,
    Out,
};

struct ParamInfo {
    std::string_view name;
    WireKind kind;
    const TypeInfo* type; // message, enumeration or list type; null for scalars
    ParamMode mode;
};

struct OperationInfo {
    std::string_view name;
    std::span<const ParamInfo> params;
    WireKind resultKind; // WireKind::None: no result
    const TypeInfo* resultType;
};

struct InterfaceInfo {
    std::string_view name;
    std::string_view guid;
    std::string_view unit;
    std::span<const OperationInfo> operations;
};

} // namespace soap
