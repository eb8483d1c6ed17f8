#!/usr/bin/env python3
"""Generates the C++ contract units from the catalogue of the services' contracts.

Usage: generate.py --out DIR --namespaces catalogue/namespaces.txt [--namespaces more.txt] catalogue/<folder>/<Unit>.txt...

Each <Unit>.txt gives DIR/contracts/<folder>/<Unit>.h and .cpp. The catalogue format is
described in contracts/catalogue/README.md. A file is rewritten only when its text changes, so
an edit to one unit recompiles that unit alone.
"""

import argparse
import os
import re
import sys

SCALARS = {
    # wire name: (WireKind, C++ field type, initialiser, is object)
    "string": ("String", "std::string", "", False),
    "int": ("Int", "std::int32_t", " = 0", False),
    "long": ("Long", "std::int64_t", " = 0", False),
    "short": ("Short", "std::int16_t", " = 0", False),
    "unsignedByte": ("UnsignedByte", "std::uint8_t", " = 0", False),
    "boolean": ("Boolean", "bool", " = false", False),
    "double": ("Double", "double", " = 0", False),
    "decimal": ("Decimal", "soap::TXSDecimal*", " = nullptr", True),
    "dateTime": ("DateTime", "soap::TXSDateTime*", " = nullptr", True),
    "anyType": ("AnyType", "soap::Variant", "", False),
    "xml": ("XmlDocument", "soap::IXMLDocument", "", False),
}

MARKS = {"?": 1, "~": 4, "?~": 5, "unbounded": 2, "unqualified": 8, "ref": 128}

CPP_RESERVED = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq linux unix errno assert stdin stdout stderr NULL EOF GetTypeInfo GetSlot""".split())


class CatalogueError(Exception):
    pass


def fail(where, message):
    raise CatalogueError(f"{where}: {message}")


def tokens(text, where):
    """Splits on blanks outside double quotes; quotes stay on the token."""
    out, cur, quoted, depth = [], "", False, 0
    for ch in text:
        if ch == '"':
            quoted = not quoted
            cur += ch
        elif not quoted and ch == "{":
            depth += 1
            cur += ch
        elif not quoted and ch == "}":
            depth -= 1
            cur += ch
        elif ch.isspace() and not quoted and depth == 0:
            if cur:
                out.append(cur)
            cur = ""
        else:
            cur += ch
    if quoted:
        fail(where, "unterminated quote")
    if cur:
        out.append(cur)
    return out


def split_outside_quotes(text, sep):
    parts, cur, quoted = [], "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == sep and not quoted:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


def split_outside_braces(text):
    parts, cur, depth = [], "", 0
    for ch in text:
        depth += (ch == "{") - (ch == "}")
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


def attributes(toks, where, allowed):
    """key=value and bare flags; a value may be quoted."""
    attrs = {}
    for t in toks:
        key, eq, value = t.partition("=")
        if key not in allowed:
            fail(where, f"unknown attribute {key!r}")
        attrs[key] = value if eq else True
    return attrs


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def unquote(value, where):
    if not (len(value) >= 2 and value[0] == '"' and value[-1] == '"'):
        fail(where, f"expected a quoted text, got {value}")
    return value[1:-1]


class Namespaces:
    """Aliases of namespace URIs; each URI is an expression evaluated at registration time."""

    def __init__(self):
        self.exprs = {}

    def load(self, path):
        with open(path, encoding="utf-8") as f:
            for n, raw in enumerate(f, 1):
                line = raw.strip()
                if not line or line.startswith("#"):
                    continue
                where = f"{path}:{n}"
                m = re.fullmatch(r"namespace\s+(\w+)\s*=\s*(.+)", line)
                if not m:
                    fail(where, "expected: namespace <alias> = <uri expression>")
                self.exprs[m.group(1)] = self.compile(m.group(2).strip(), where)

    @staticmethod
    def compile(expr, where):
        parts = []
        for term in split_outside_quotes(expr, "+"):
            term = term.strip()
            if term.startswith('"'):
                parts.append("std::string(" + cpp_string(unquote(term, where)) + ")")
            elif term == "wcf-service":
                parts.append("WcfServiceNamespace()")
            elif term == "wcf-arrays":
                parts.append("WcfArraysNamespace()")
            elif term == "wcf-message":
                parts.append("WcfMessageNamespace()")
            elif term.startswith("datacontract:"):
                parts.append("DataContractNamespace(" + cpp_string(term[len("datacontract:"):]) + ")")
            elif term.startswith("setting:"):
                name = term[len("setting:"):]
                if not re.fullmatch(r"\w+", name):
                    fail(where, f"bad setting name {name}")
                parts.append("Settings()." + name)
            else:
                fail(where, f"unknown namespace part {term!r}")
        return " + ".join(parts)


class Entity:
    """A type of the catalogue: message class (possibly a header), list, enumeration or named string."""

    def __init__(self, kind, key, where):
        self.kind = kind  # class | list | enum | string
        self.key = key
        self.where = where
        self.wire = key
        self.ns = None
        self.element = None  # element class or element list name, when there is one
        self.base = None
        self.header = False
        self.members = []
        self.item = None
        self.values = []

    @property
    def type_name(self):
        """Name in code of the type form."""
        return self.key + "_Type" if self.element else self.key


class Member:
    def __init__(self, name, type_ref, flags, item, where):
        self.name, self.type_ref, self.flags, self.item, self.where = name, type_ref, flags, item, where


class Interface:
    def __init__(self, name, where):
        self.name, self.where = name, where
        self.guid = self.ns = self.action = None
        self.encoding = ""
        self.document = False
        self.meta = None
        self.headers = []
        self.ops = []


class Op:
    def __init__(self, name, params, result, overrides, where):
        self.name, self.params, self.result, self.overrides, self.where = name, params, result, overrides, where


class Unit:
    def __init__(self, name, folder, path):
        self.name, self.folder, self.path = name, folder, path
        self.entities = {}
        self.order = []  # declaration order
        self.interfaces = []
        self.register = None  # explicit registration order: list of (key, element?)
        self.shared = []  # folders of shared definitions the unit draws its types from
        self.parts = 1  # source files the unit's code is split into, to compile in parallel
        self.plain = set()  # shared keys that keep their plain wire name where two types share it

    def add(self, entity):
        if entity.key in self.entities:
            fail(entity.where, f"{entity.key} declared twice")
        self.entities[entity.key] = entity
        self.order.append(entity)


def parse_meta(toks, where):
    meta = {}
    for t in toks:
        key, eq, value = t.partition("=")
        if not eq:
            fail(where, f"metadata rule {t!r} needs a value")
        meta[key] = value
    return meta


def wire_of(key):
    """A shared definition's key is its wire name, qualified as Wire/Qualifier where two share one."""
    return key.split("/")[0]


def parse_unit(path, pool=False):
    folder = os.path.basename(os.path.dirname(path))
    unit = Unit(None, folder, path) if pool else None
    current = None  # the declaration that indented lines extend
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, raw in enumerate(lines, 1):
        where = f"{path}:{n}"
        stripped = raw.strip()
        if not stripped or stripped.startswith("#"):
            continue
        indented = raw[0].isspace()
        toks = tokens(stripped, where)
        if not indented:
            word = toks[0]
            if word == "unit" and not pool:
                unit = Unit(toks[1], folder, path)
                if unit.name != os.path.splitext(os.path.basename(path))[0]:
                    fail(where, "a unit's file is named after it")
                current = None
                continue
            if unit is None:
                fail(where, "the file starts with: unit <Name>")
            if word == "type":
                e = Entity("class", toks[1], where)
                a = attributes(toks[2:], where, {"ns", "wire", "element", "extends", "header"})
                e.ns, e.wire = a.get("ns"), a.get("wire", wire_of(e.key))
                e.element = e.key if a.get("element") else None
                e.base, e.header = a.get("extends"), bool(a.get("header"))
                unit.add(e)
                current = e
            elif word == "list":
                if len(toks) < 4 or toks[2] != "of":
                    fail(where, "expected: list <Name> of <item> ns=<alias>")
                e = Entity("list", toks[1], where)
                e.item = toks[3]
                a = attributes(toks[4:], where, {"ns", "wire", "element"})
                e.ns, e.wire = a.get("ns"), a.get("wire", wire_of(e.key))
                e.element = e.key if a.get("element") else None
                unit.add(e)
                current = None
            elif word == "enum":
                e = Entity("enum", toks[1], where)
                a = attributes(toks[2:], where, {"ns", "wire"})
                e.ns, e.wire = a.get("ns"), a.get("wire", wire_of(e.key))
                unit.add(e)
                current = e
            elif word == "string":
                e = Entity("string", toks[1], where)
                a = attributes(toks[2:], where, {"ns", "wire"})
                e.ns, e.wire = a.get("ns"), a.get("wire", e.key)
                unit.add(e)
                current = None
            elif word == "shared" and not pool and len(toks) == 2:
                unit.shared.append(os.path.join(os.path.dirname(path), toks[1]))
                current = None
            elif word == "parts" and not pool and len(toks) == 2 and toks[1].isdigit() and int(toks[1]) >= 1:
                unit.parts = int(toks[1])
                current = None
            elif word == "plain" and not pool and len(toks) == 2:
                unit.plain.add(toks[1])
                current = None
            elif word == "interface" and not pool:
                i = Interface(toks[1], where)
                a = attributes(toks[2:], where, {"guid", "ns", "encoding", "action", "document"})
                i.guid, i.ns, i.action = a.get("guid"), a.get("ns"), a.get("action")
                i.encoding = unquote(a.get("encoding", '""'), where)
                i.document = bool(a.get("document"))
                if not (i.guid and i.ns and i.action is not None):
                    fail(where, "an interface needs guid=, ns= and action=")
                unit.interfaces.append(i)
                current = i
            elif word == "register" and not pool:
                unit.register = []
                current = "register"
            else:
                fail(where, f"unknown declaration {word!r}")
            continue
        # indented lines
        if isinstance(current, Entity) and current.kind == "class":
            name, type_ref = toks[0], toks[1] if len(toks) > 1 else fail(where, "member without a type")
            flags, item = 0, None
            for t in toks[2:]:
                if t in MARKS:
                    flags |= MARKS[t]
                elif t == "item":
                    item = True
                elif t.startswith("item="):
                    item = unquote(t[5:], where) if t[5:].startswith('"') else t[5:]
                else:
                    fail(where, f"unknown member mark {t!r}")
            current.members.append(Member(name, type_ref, flags, item, where))
        elif isinstance(current, Entity) and current.kind == "enum":
            current.values += [v.strip() for v in stripped.split(",") if v.strip()]
        elif isinstance(current, Interface):
            if toks[0] == "meta":
                current.meta = parse_meta(toks[1:], where)
            elif toks[0] == "header":
                a = attributes(toks[2:], where, {"name", "ns", "required", "methods"})
                current.headers.append((toks[1], unquote(a["name"], where), a["ns"], a.get("required") == "true",
                                        a.get("methods", "hmtAll"), where))
            elif toks[0] == "op":
                current.ops.append(parse_op(stripped, where))
            else:
                fail(where, f"unknown interface line {toks[0]!r}")
        elif current == "register":
            if toks[0] == "element" and len(toks) == 2:
                unit.register.append((toks[1], True))
            elif len(toks) == 1:
                unit.register.append((toks[0], False))
            else:
                fail(where, "expected: <Name> or element <Name>")
        else:
            fail(where, "indented line outside a declaration")
    if unit is None:
        fail(path, "empty catalogue file")
    return unit


def parse_op(text, where):
    m = re.fullmatch(r"op\s+(\w+)\s*\((.*?)\)\s*(?::\s*([\w:/.]+))?\s*(\{.*\})?", text)
    if not m:
        fail(where, "expected: op <Name>(<param> <type>, ...) [: <result>] [{metadata}]")
    params = []
    if m.group(2).strip():
        for p in split_outside_braces(m.group(2)):
            pt = tokens(p.strip(), where)
            if len(pt) < 2:
                fail(where, f"parameter {p!r} needs a name and a type")
            mode, rule = None, None
            for t in pt[2:]:
                if t in ("inout", "out"):
                    mode = t
                elif t.startswith("{") and t.endswith("}"):
                    rule = t[1:-1].strip()
                else:
                    fail(where, f"unknown parameter mark {t!r}")
            params.append((pt[0], pt[1], mode, rule))
    overrides = parse_meta(tokens(m.group(4)[1:-1], where), where) if m.group(4) else {}
    result = m.group(3) if m.group(3) and m.group(3) != "none" else None
    return Op(m.group(1), params, result, overrides, where)


class Generator:
    def __init__(self, unit, namespaces):
        self.u = unit
        self.ns = namespaces
        self.cpp_ns = f"contracts::{unit.name}"
        self.check()

    # ---- resolution -------------------------------------------------------------------------
    def entity(self, key, where):
        e = self.u.entities.get(key)
        if e is None:
            fail(where, f"unknown type {key!r}")
        return e

    def resolve(self, ref, where):
        """(kind, entity or None, element form?) of a type reference."""
        element = ref.startswith("element:")
        key = ref[len("element:"):] if element else ref
        if key in SCALARS and not element:
            return SCALARS[key][0], None, False
        e = self.entity(key, where)
        if element and not e.element:
            fail(where, f"{key} has no element form")
        kind = {"class": "Message", "list": "List", "enum": "Enumeration", "string": "String"}[e.kind]
        return kind, e, element

    def form_name(self, e, element):
        return e.element if element else e.type_name

    def q(self, name):
        return f"::{self.cpp_ns}::{name}"

    def cpp_type(self, ref, where):
        kind, e, element = self.resolve(ref, where)
        if e is None:
            return SCALARS[ref][1]
        if e.kind == "class":
            return self.q(self.form_name(e, element)) + "*"
        return self.q(self.form_name(e, element))

    def typeinfo_ref(self, ref, where):
        kind, e, element = self.resolve(ref, where)
        return "nullptr" if e is None else f"&{self.q('typeinfo::' + self.form_name(e, element))}"

    def list_item_cpp(self, e):
        kind, item, element = self.resolve(e.item, e.where)
        if item is None:
            if kind in ("Decimal", "DateTime", "XmlDocument"):
                fail(e.where, "a list of this scalar type is not supported")
            return f"std::vector<{SCALARS[e.item][1]}>", False
        if item.kind == "class":
            return f"soap::ObjectArray<{self.q(self.form_name(item, element))}>", True
        if item.kind == "enum":
            return f"std::vector<{self.q(item.key)}>", False
        return "std::vector<std::string>", False

    def all_member_count(self, e):
        n = len(e.members)
        if e.base:
            n += self.all_member_count(self.entity(e.base, e.where))
        return n

    def check(self):
        names = set()
        for e in self.u.order:
            if e.ns and e.ns not in self.ns.exprs:
                fail(e.where, f"unknown namespace alias {e.ns}")
            if not e.ns:
                fail(e.where, "ns= is required")
            for n in filter(None, (e.type_name, e.element)):
                if n in names or n in CPP_RESERVED:
                    fail(e.where, f"name {n} is taken")
                names.add(n)
            if e.kind == "class":
                if e.base:
                    b = self.entity(e.base, e.where)
                    if b.kind != "class" or self.u.order.index(b) > self.u.order.index(e):
                        fail(e.where, "a base type is a message type declared before its extensions")
                seen = set()
                for m in e.members:
                    if m.name in CPP_RESERVED or m.name in (e.type_name, e.element):
                        fail(m.where, f"member name {m.name} cannot be a name in code")
                    if m.name in seen:
                        fail(m.where, f"member {m.name} twice")
                    seen.add(m.name)
                    kind, t, _ = self.resolve(m.type_ref, m.where)
                    if m.item and kind != "List":
                        fail(m.where, "an item name belongs to a list member")
            if e.kind == "list":
                self.resolve(e.item, e.where)
            if e.kind == "enum":
                if not e.values:
                    fail(e.where, "an enumeration needs values")
                for v in e.values:
                    if v in CPP_RESERVED or not re.fullmatch(r"\w+", v) or e.values.count(v) > 1:
                        fail(e.where, f"value {v!r} cannot be an enumerator")
        for i in self.u.interfaces:
            if i.ns not in self.ns.exprs:
                fail(i.where, f"unknown namespace alias {i.ns}")
            if i.name in names:
                fail(i.where, f"name {i.name} is taken")
            names.add(i.name)
            for op in i.ops:
                if op.name in CPP_RESERVED:
                    fail(op.where, f"operation name {op.name} cannot be a name in code")
                for p in op.params:
                    if p[0] in CPP_RESERVED:
                        fail(op.where, f"parameter name {p[0]} cannot be a name in code")
                    self.resolve(p[1], op.where)
                if op.result:
                    self.resolve(op.result, op.where)
        if self.u.register is not None:
            expected = []
            for e in self.u.order:
                expected.append((e.key, False))
            listed = [k for k, el in self.u.register if not el]
            if sorted(listed) != sorted(k for k, _ in expected):
                missing = set(k for k, _ in expected) - set(listed)
                extra = [k for k in listed if listed.count(k) > 1 or k not in self.u.entities]
                fail(self.u.path, f"register lists each type once: missing {sorted(missing)}, wrong {extra}")
            for k, el in self.u.register:
                if el and not self.entity(k, self.u.path).element:
                    fail(self.u.path, f"{k} has no element form")

    # ---- header -----------------------------------------------------------------------------
    def header(self):
        u = self.u
        out = [f"// Generated from the catalogue of the services' contracts ({u.folder}/{u.name}.txt); do not edit.",
               "#pragma once", "", '#include "platform/soap/Invokable.h"', '#include "platform/soap/Remotable.h"', "",
               "#include <cstdint>", "#include <string>", "#include <vector>", "",
               "namespace soap {", "class Registries;", "}", "", f"namespace {self.cpp_ns} {{", ""]
        for e in u.order:
            if e.kind == "class":
                out.append(f"class {e.type_name};")
                if e.element:
                    out.append(f"class {e.element};")
        for e in u.order:
            if e.kind == "enum":
                out.append(f"enum class {e.key} : std::int32_t {{ {', '.join(e.values)} }};")
            elif e.kind == "string":
                out.append(f"using {e.key} = std::string;")
        for e in u.order:
            if e.kind == "list":
                cpp, _ = self.list_item_cpp(e)
                out.append(f"using {e.type_name} = {cpp};")
                if e.element:
                    out.append(f"using {e.element} = {cpp}; // the element form, registered apart")
        out.append("")
        out.append("namespace typeinfo {")
        for e in u.order:
            for n in filter(None, (e.type_name, e.element)):
                out.append(f"extern const soap::TypeInfo {n};")
        for i in u.interfaces:
            out.append(f"extern const soap::InterfaceInfo {i.name};")
        out.append("} // namespace typeinfo")
        out.append("")
        for e in u.order:
            if e.kind == "class":
                out += self.class_decl(e)
        for i in u.interfaces:
            out += self.interface_decl(i)
        out.append("// Registers the unit's contracts the first time it is entered in this load of the library.")
        out.append("void Initialization(soap::Registries& registries);")
        out.append("")
        out.append(f"}} // namespace {self.cpp_ns}")
        return "\n".join(out) + "\n"

    def member_cpp(self, m):
        kind, t, element = self.resolve(m.type_ref, m.where)
        if t is None:
            return SCALARS[m.type_ref][1], SCALARS[m.type_ref][2], kind
        if t.kind == "class":
            return self.q(self.form_name(t, element)) + "*", " = nullptr", kind
        if t.kind == "enum":
            return self.q(t.key), "{}", kind
        return self.q(self.form_name(t, element)), "", kind

    def class_decl(self, e):
        base = self.q(self.entity(e.base, e.where).type_name) if e.base else (
            "soap::TSOAPHeader" if e.header else "soap::TRemotable")
        out = [f"class {e.type_name} : public {base} {{", "public:"]
        if self.owns(e):
            out.append(f"    ~{e.type_name}() override;")
        out.append("    const soap::TypeInfo& GetTypeInfo() const override;")
        if e.members:
            out.append("    soap::Slot GetSlot(std::size_t i) override;")
        fields = []
        for m in e.members:
            cpp, init, kind = self.member_cpp(m)
            by_ref = kind in ("String", "List", "AnyType", "XmlDocument")
            getter_type = f"const {cpp}&" if by_ref else cpp
            optional = m.flags & 1
            store = f"F{m.name} = std::move(v);" if by_ref else f"F{m.name} = v;"
            if optional:
                store += f" F{m.name}_Specified = true;"
            out.append(f"    {getter_type} {m.name}() const {{ return F{m.name}; }}")
            out.append(f"    void Set{m.name}({cpp} v) {{ {store} }}")
            if optional:
                out.append(f"    bool {m.name}_Specified() const {{ return F{m.name}_Specified; }}")
            fields.append(f"    {cpp} F{m.name}{init};")
            if optional:
                fields.append(f"    bool F{m.name}_Specified = false;")
        if fields:
            out.append("")
            out.append("private:")
            out += fields
        out.append("};")
        if e.element:
            out.append(f"// Element form: the members of {e.type_name} and none of its own.")
            out.append(f"class {e.element} : public {e.type_name} {{")
            out.append("public:")
            out.append("    const soap::TypeInfo& GetTypeInfo() const override;")
            out.append("};")
        out.append("")
        return out

    def owns(self, e):
        for m in e.members:
            kind, t, element = self.resolve(m.type_ref, m.where)
            if kind in ("Message", "Decimal", "DateTime", "XmlDocument"):
                return True
            if kind == "List" and self.list_item_cpp(t)[1]:
                return True
        return False

    def param_cpp(self, p, where):
        name, ref, mode, _ = p
        kind, t, element = self.resolve(ref, where)
        cpp = self.cpp_type(ref, where)
        if mode:
            return f"{cpp}& {name}"
        if kind in ("String", "List", "AnyType") or (t is not None and t.kind == "string"):
            return f"const {cpp}& {name}"
        return f"{cpp} {name}"

    def interface_decl(self, i):
        out = [f"// Service port {i.guid}.", f"class {i.name} : public soap::IInvokable {{", "public:"]
        for op in i.ops:
            result = self.cpp_type(op.result, op.where) if op.result else "void"
            params = ", ".join(self.param_cpp(p, op.where) for p in op.params)
            out.append(f"    virtual {result} {op.name}({params}) = 0;")
        out.append("};")
        out.append("")
        return out

    # ---- source -----------------------------------------------------------------------------
    def source(self, part=0):
        """Source part 0 (the only one without `parts`), or class part `part`: each part holds its
        classes' code and type information; part 0 also the other types, interfaces and registrations."""
        u = self.u
        main = part == 0
        classes = {id(e) for e in self.part_classes(part)}
        order = [e for e in u.order if id(e) in classes or (main and e.kind != "class")]
        out = [f"// Generated from the catalogue of the services' contracts ({u.folder}/{u.name}.txt); do not edit.",
               f'#include "contracts/{u.folder}/{u.name}.h"', ""]
        if main:
            out += ['#include "contracts/Namespaces.h"', '#include "contracts/UnitRegistration.h"', ""]
        out += [f"namespace {self.cpp_ns} {{", "", "namespace typeinfo {", "namespace {"]
        for e in order:
            if e.kind == "class" and e.members:
                out.append(f"constexpr soap::MemberInfo {e.key}_members[] = {{")
                for m in e.members:
                    kind, t, element = self.resolve(m.type_ref, m.where)
                    ti = self.typeinfo_ref(m.type_ref, m.where)
                    out.append(f"    {{{cpp_string(m.name)}, soap::WireKind::{kind}, {m.flags}, {ti}}},")
                out.append("};")
            if e.kind == "enum":
                out.append(f"constexpr std::string_view {e.key}_values[] = {{{', '.join(cpp_string(v) for v in e.values)}}};")
        for i in u.interfaces if main else []:
            for k, op in enumerate(i.ops):
                if op.params:
                    out.append(f"constexpr soap::ParamInfo {i.name}_{k}_params[] = {{")
                    for name, ref, mode, _ in op.params:
                        kind, t, element = self.resolve(ref, op.where)
                        pm = {"inout": "InOut", "out": "Out"}.get(mode) or (
                            "ConstRef" if kind in ("Message", "List", "Decimal", "DateTime") else "Value")
                        out.append(f"    {{{cpp_string(name)}, soap::WireKind::{kind}, "
                                   f"{self.typeinfo_ref(ref, op.where)}, soap::ParamMode::{pm}}},")
                    out.append("};")
            out.append(f"constexpr soap::OperationInfo {i.name}_operations[] = {{")
            for k, op in enumerate(i.ops):
                params = f"{i.name}_{k}_params" if op.params else "{}"
                if op.result:
                    kind = self.resolve(op.result, op.where)[0]
                    rt = self.typeinfo_ref(op.result, op.where)
                else:
                    kind, rt = "None", "nullptr"
                out.append(f"    {{{cpp_string(op.name)}, {params}, soap::WireKind::{kind}, {rt}}},")
            out.append("};")
        out.append("} // namespace")
        unit = cpp_string(u.name)

        def info(name, kind, wire, **fields):
            items = [f".kind = soap::TypeKind::{kind}", f".name = {cpp_string(name)}", f".unit = {unit}"]
            items += [f".{k} = {v}" for k, v in fields.items()]
            items.append(f".wire = {cpp_string(wire)}")
            out.append(f"constexpr soap::TypeInfo {name}{{{', '.join(items)}}};")

        def create(name):
            return f"[]() -> soap::TRemotable* {{ return new ::{self.cpp_ns}::{name}; }}"

        for e in order:
            if e.kind == "class":
                fields = {}
                if e.base:
                    fields["base"] = f"&{self.entity(e.base, e.where).type_name}"
                if e.members:
                    fields["members"] = f"{e.key}_members"
                fields["create"] = create(e.type_name)
                info(e.type_name, "Header" if e.header else "Class", e.wire, **fields)
                if e.element:
                    info(e.element, "Element", e.wire, base=f"&{e.type_name}", create=create(e.element))
            elif e.kind == "list":
                ikind, item, element = self.resolve(e.item, e.where)
                fields = {"itemKind": f"soap::WireKind::{ikind}", "item": self.typeinfo_ref(e.item, e.where)}
                info(e.type_name, "List", e.wire, **fields)
                if e.element:
                    info(e.element, "ElementList", e.wire, **fields)
            elif e.kind == "enum":
                info(e.key, "Enumeration", e.wire, values=f"{e.key}_values")
            elif e.kind == "string":
                info(e.key, "NamedString", e.wire)
        for i in u.interfaces if main else []:
            out.append(f"constexpr soap::InterfaceInfo {i.name}{{{cpp_string(i.name)}, {cpp_string(i.guid)}, {unit}, "
                       f"{i.name}_operations}};")
        out.append("} // namespace typeinfo")
        out.append("")
        for e in self.part_classes(part):
            out += self.class_def(e)
        if main:
            out += self.initialization()
        out.append(f"}} // namespace {self.cpp_ns}")
        return "\n".join(out) + "\n"

    def part_classes(self, k):
        """The classes whose code source part k holds. With `parts N`, part 0 holds the type
        information and the registrations and parts 1 to N-1 the classes, shared out by member count
        so that the parts take about as long to compile."""
        classes = [e for e in self.u.order if e.kind == "class"]
        n = self.u.parts
        if n == 1:
            return classes
        if k == 0:
            return []
        loads = [0] * (n - 1)
        mine = []
        for e in classes:  # in declaration order, each to the lightest part so far
            j = loads.index(min(loads))
            loads[j] += 2 + len(e.members)
            if j == k - 1:
                mine.append(e)
        return mine

    def class_def(self, e):
        out = []
        if self.owns(e):
            out.append(f"{e.type_name}::~{e.type_name}() {{")
            for m in e.members:  # lists of message objects first, in declared order
                kind, t, _ = self.resolve(m.type_ref, m.where)
                if kind == "List" and self.list_item_cpp(t)[1]:
                    out.append(f"    soap::FreeList(F{m.name});")
            for m in e.members:  # then the objects held
                kind, t, _ = self.resolve(m.type_ref, m.where)
                if kind in ("Message", "Decimal", "DateTime"):
                    out.append(f"    soap::FreeObject(F{m.name});")
                elif kind == "XmlDocument":
                    out.append(f"    F{m.name}.reset();")
            out.append("}")
        out.append(f"const soap::TypeInfo& {e.type_name}::GetTypeInfo() const {{ return typeinfo::{e.type_name}; }}")
        if e.members:
            inherited = self.all_member_count(self.entity(e.base, e.where)) if e.base else 0
            out.append(f"soap::Slot {e.type_name}::GetSlot(std::size_t i) {{")
            if inherited:
                out.append(f"    if (i < {inherited}) return {self.entity(e.base, e.where).type_name}::GetSlot(i);")
                out.append(f"    i -= {inherited};")
            out.append("    switch (i) {")
            for k, m in enumerate(e.members):
                flag = f"&F{m.name}_Specified" if m.flags & 1 else "nullptr"
                kind = self.resolve(m.type_ref, m.where)[0]
                if kind == "Enumeration":
                    out.append(f"    case {k}: return soap::Slot::Enumeration(&F{m.name}, {flag});")
                else:
                    out.append(f"    case {k}: return soap::Slot(&F{m.name}, {flag});")
            out.append("    }")
            out.append("    return {};")
            out.append("}")
        if e.element:
            out.append(f"const soap::TypeInfo& {e.element}::GetTypeInfo() const {{ return typeinfo::{e.element}; }}")
        out.append("")
        return out

    def param_rule(self, rule, ref, where, nsindex):
        """(flags, namespace index, item name) of one metadata rule, or None to skip."""
        if rule is None or rule == "-":
            return None
        parts = [p.strip() for p in rule.split(",")]
        flags = int(parts[0])
        kind, t, element = self.resolve(ref, where) if ref else (None, None, False)
        ns, item = -1, ""
        for p in parts[1:]:
            if p == "ns":
                if t is None:
                    fail(where, "a scalar has no namespace")
                ns = nsindex(t.ns)
            elif p.startswith("ns="):
                ns = nsindex(p[3:])
            elif p == "item":
                if t is None or t.kind != "list":
                    fail(where, "item names belong to lists")
                item = self.item_wire(t)
            elif p.startswith("item="):
                item = p[5:]
            else:
                fail(where, f"unknown metadata rule part {p!r}")
        return flags, ns, item

    def initialization(self):
        """The unit's registrations as a table of steps, run in order by contracts::RunRegistration."""
        u = self.u
        used = []

        def nsindex(alias):
            if alias not in self.ns.exprs:
                fail(u.path, f"unknown namespace alias {alias}")
            if alias not in used:
                used.append(alias)
            return used.index(alias)

        steps = []

        def step(kind, **fields):
            items = [f".kind = Step::{kind}"]
            for k in ("intf", "type", "name", "text", "item", "ns", "flags", "methods"):
                if k in fields:
                    v = fields[k]
                    items.append(f".{k} = {cpp_string(v) if k in ('name', 'text', 'item') else v}")
            steps.append("    {" + ", ".join(items) + "},")

        for i in u.interfaces:  # interface, default SOAP action, invoke option
            ti = f"&typeinfo::{i.name}"
            step("Interface", intf=ti, text=i.encoding, ns=nsindex(i.ns))
            ns, suffix = self.action_parts(i, nsindex)
            step("DefaultSOAPAction", intf=ti, text=suffix, ns=ns)
            if i.document:
                step("InvokeOptions", intf=ti)
        for i in u.interfaces:  # operation metadata
            if i.meta is None:
                continue
            ti = f"&typeinfo::{i.name}"
            for op in i.ops:
                meta = dict(i.meta)
                meta.update(op.overrides)
                ret = meta.get("return", "*Result").replace("*", op.name)
                step("MethodInfo", intf=ti, name=op.name, text=ret, flags=int(meta.get("resultflags", "0")))
                for name, ref, mode, own_rule in op.params:
                    kind, t, _ = self.resolve(ref, op.where)
                    category = {"Message": "message", "List": "list", "Enumeration": "enum"}.get(kind)
                    if kind == "List" and t.item == "unsignedByte" and "stream" in meta:
                        category = "stream"  # a byte stream has a rule of its own where one is given
                    if category is None:
                        category = "string" if t is not None and t.kind == "string" else ref
                    rule = own_rule if own_rule is not None else meta.get(category)
                    r = self.param_rule(rule, ref, op.where, nsindex)
                    if r:
                        step("ParamInfo", intf=ti, name=op.name, text=name, item=r[2], ns=r[1], flags=r[0])
                if op.result and "result" in meta:
                    r = self.param_rule(meta["result"], op.result, op.where, nsindex)
                    if r:
                        step("ParamInfo", intf=ti, name=op.name, text=ret, item=r[2], ns=r[1], flags=r[0])
        for i in u.interfaces:  # headers
            for key, name, ns, required, methods, where in i.headers:
                e = self.entity(key, where)
                if not e.header:
                    fail(where, f"{key} is not a header type")
                step("HeaderClass", intf=f"&typeinfo::{i.name}", type=f"&typeinfo::{e.element or e.type_name}",
                     name=name, ns=nsindex(ns), flags=1 if required else 0,
                     methods=f"soap::HeaderMethodType::{methods}")
        order = u.register if u.register is not None else [(e.key, False) for e in u.order]
        deferred = {k for k, el in order if el}
        for key, element in order:  # types
            e = self.entity(key, u.path)
            if element:
                self.register_element(e, nsindex, step)
                continue
            self.register_type(e, nsindex, step)
            if e.element and key not in deferred:
                self.register_element(e, nsindex, step)
        out = ["namespace {", "using Step = RegistrationStep::Kind;", "constexpr RegistrationStep Steps[] = {"]
        out += steps
        out += ["};", "} // namespace", "",
                "void Initialization(soap::Registries& registries) {",
                f"    if (!registries.EnterUnit({cpp_string(u.name)})) return;"]
        if used:
            out.append("    const std::string namespaces[] = {")
            out += [f"        {self.ns.exprs[alias]}," for alias in used]
            out.append("    };")
            out.append("    RunRegistration(registries, namespaces, Steps);")
        else:
            out.append("    RunRegistration(registries, {}, Steps);")
        return out + ["}", ""]

    def action_parts(self, i, nsindex):
        """A SOAP action is a namespace, a text, or a namespace followed by a text."""
        terms = [t.strip() for t in split_outside_quotes(i.action, "+")]
        ns, text = -1, ""
        if terms and terms[0].startswith("ns:"):
            ns = nsindex(terms.pop(0)[3:])
        if terms:
            text = unquote(terms.pop(0), i.where)
        if terms:
            fail(i.where, 'an action is ns:<alias>, a quoted text, or ns:<alias>+"text"')
        return ns, text

    def register_type(self, e, nsindex, step):
        ns = nsindex(e.ns)
        if e.kind == "class":
            if e.element or e.type_name != e.wire:
                name, ext = e.type_name, e.wire
            else:
                name, ext = e.wire, ""
            step("XSClass", type=f"&typeinfo::{e.type_name}", name=name, text=ext, ns=ns)
            for m in e.members:
                if m.item:
                    kind, t, _ = self.resolve(m.type_ref, m.where)
                    item = m.item if isinstance(m.item, str) else self.item_wire(t)
                    step("ExternalPropName", type=f"&typeinfo::{e.type_name}", name=m.name, item=item)
        elif e.type_name != e.wire:  # a local name of its own, the wire name as external name
            step("XSInfo", type=f"&typeinfo::{e.type_name}", name=e.type_name, text=e.wire, ns=ns)
        else:
            step("XSInfo", type=f"&typeinfo::{e.type_name}", name=e.wire, ns=ns)

    def item_wire(self, list_entity):
        ik, it, _ = self.resolve(list_entity.item, list_entity.where)
        return it.wire if it else list_entity.item

    def register_element(self, e, nsindex, step):
        ns = nsindex(e.ns)
        if e.kind == "class":
            name, ext = (e.wire, "") if e.element == e.wire else (e.element, e.wire)
            step("XSClass", type=f"&typeinfo::{e.element}", name=name, text=ext, ns=ns)
        else:
            step("XSInfo", type=f"&typeinfo::{e.element}", name=e.wire, ns=ns)


def load_pool(folders, pools):
    """The shared definitions of the given folders, in file-name order, each key defined once."""
    entities = {}
    for folder in folders:
        if folder not in pools:
            files = sorted(f for f in os.listdir(folder) if f.endswith(".txt"))
            pools[folder] = [parse_unit(os.path.join(folder, f), pool=True) for f in files]
        for part in pools[folder]:
            for e in part.order:
                if e.key in entities:
                    fail(e.where, f"{e.key} is defined twice among the shared definitions")
                entities[e.key] = e
    return entities


def materialise(unit, pools):
    """Gives the unit its own copy of every shared type its interfaces and its own types reach.

    A type reached by several units is one definition; each unit gets classes of its own, named in
    code after the wire name. Where the unit holds two types of one wire name, one keeps the plain
    name (the one named by `plain`, else the first defined) and the other takes its qualifier. Lists
    written `list:X` become the list type "ArrayOf" + X's wire name in X's namespace ("arrays" for
    scalars), declared by each unit that uses it.
    """
    pool = load_pool(unit.shared, pools)
    keys = list(pool)
    reached, lists, todo = set(), [], []

    def reach(ref, where):
        ref = ref[len("element:"):] if ref.startswith("element:") else ref
        if ref.startswith("list:"):
            item = ref[len("list:"):]
            if item not in lists:
                lists.append(item)
            ref = item
        if ref in SCALARS or ref in unit.entities:
            return
        if ref not in pool:
            fail(where, f"unknown type {ref!r}")
        if ref not in reached:
            reached.add(ref)
            todo.append(pool[ref])

    for i in unit.interfaces:
        for op in i.ops:
            for p in op.params:
                reach(p[1], op.where)
            if op.result:
                reach(op.result, op.where)
    for e in list(unit.order):
        for m in e.members:
            reach(m.type_ref, m.where)
    while todo:
        e = todo.pop()
        if e.kind == "list":
            reach(e.item, e.where)
        for m in e.members:
            reach(m.type_ref, m.where)
    for k in unit.plain:
        if k not in reached:
            fail(unit.path, f"plain {k}: the unit does not reach it")
    included = [pool[k] for k in keys if k in reached]
    by_wire = {}
    for e in included:
        by_wire.setdefault(e.wire, []).append(e)
    code = {}
    for wire, group in by_wire.items():
        plain = [e for e in group if e.key in unit.plain] or group[:1]
        for e in group:
            qualifier = e.key.partition("/")[2].replace(".", "_")
            code[e.key] = wire if e is plain[0] else f"{wire}_{qualifier}"
    for e in unit.order:
        code[e.key] = e.key

    def list_code(item):
        return "ArrayOf" + (item if item in SCALARS else code[item])

    def mapped(ref):
        prefix = "element:" if ref.startswith("element:") else ""
        ref = ref[len(prefix):]
        if ref.startswith("list:"):
            return prefix + list_code(ref[len("list:"):])
        return prefix + code.get(ref, ref)

    derived = {}
    for item in lists:
        e = Entity("list", list_code(item), unit.path)
        if item in SCALARS:
            e.item, e.wire, e.ns = item, "ArrayOf" + item, "arrays"
        else:
            it = pool.get(item) or unit.entities[item]
            e.item, e.wire, e.ns = code[item], "ArrayOf" + it.wire, it.ns
        derived[item] = e

    def copy(src):
        e = Entity(src.kind, code[src.key], src.where)
        e.wire, e.ns, e.header, e.values = src.wire, src.ns, src.header, src.values
        e.element = e.key if src.element else None
        e.base = code[src.base] if src.base else None
        e.item = mapped(src.item) if src.item else None
        e.members = [Member(m.name, mapped(m.type_ref), m.flags, m.item, m.where) for m in src.members]
        return e

    for e in unit.order:
        for m in e.members:
            m.type_ref = mapped(m.type_ref)
    for i in unit.interfaces:
        for op in i.ops:
            op.params = [(n, mapped(r), mode, rule) for n, r, mode, rule in op.params]
            op.result = mapped(op.result) if op.result else None
    # Registration order: lists of scalars first, then each shared type followed by the lists of it.
    for item in lists:
        if item in SCALARS:
            unit.add(derived[item])
    for src in included:
        unit.add(copy(src))
        if src.key in derived:
            unit.add(derived[src.key])
    for item in lists:
        if item in unit.entities and item not in SCALARS and item not in pool:
            unit.add(derived[item])


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--namespaces", required=True, action="append")
    ap.add_argument("units", nargs="+")
    args = ap.parse_args()
    try:
        namespaces = Namespaces()
        for path in args.namespaces:
            namespaces.load(path)
        pools = {}
        for path in args.units:
            unit = parse_unit(path)
            if unit.shared:
                materialise(unit, pools)
            g = Generator(unit, namespaces)
            base = os.path.join(args.out, "contracts", unit.folder, unit.name)
            write_if_changed(base + ".h", g.header())
            write_if_changed(base + ".cpp", g.source())
            for k in range(1, unit.parts):
                write_if_changed(f"{base}.part{k}.cpp", g.source(k))
    except CatalogueError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
