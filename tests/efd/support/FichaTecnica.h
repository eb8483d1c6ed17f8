// A produced item with a technical sheet, returned by a customer in the month: the fixture of record 0210 and its
// pass in every layout that writes it.
#pragma once

#include "tests/support/Fixture.h"

#include <string>

namespace efdtest {

// The sheet of the jerked beef (a customer returns some on the 10th of the month `mes`, "2021-12", so
// that 0200 lists it):
//  - beef trimmings (1,2 kg per kg), a material with two principal products, 10020 and the lower
//    10010, and a third product that is not principal (00001);
//  - coarse salt (0,05), a material of type P that has no product;
//  - water (3), an item of type G, which is no component;
//  - the packing sheet, a component sheet: a box (1 per box of 20 kg: 0,05 per kg, measured in
//    another unit than the item) and more salt (0,01).
struct FichaTecnica {
    std::string charque;             // the produced item
    std::string carne = "10010";     // the trimmings' code
    long materialCarne = 0, sal = 0, caixa = 0, agua = 0;
};

// Every table this fixture fills beyond those of the month's documents.
inline const char* const kTabelasDaFicha = ", norda_pcp.ficha_tecnica, norda_pcp.ficha_tecnica_item";

template <class Exec>
FichaTecnica FichaDoCharque(testsupport::Fixture& fx, Exec exec, const std::string& mes) {
    FichaTecnica f;
    exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('CX', 'CAIXA') ON CONFLICT DO "
         "NOTHING");
    f.charque = fx.produto({.descricao = "CHARQUE TRASEIRO"});
    f.materialCarne = fx.material({.descricao = "CARNE INDUSTRIAL", .tipoItem = 1});
    f.sal = fx.material({.descricao = "SAL GROSSO", .ncm = "25010020", .tipoItem = 1});
    f.caixa = fx.material({.descricao = "CAIXA PAPELAO", .unidade = "CX", .ncm = "48191000", .tipoItem = 2});
    f.agua = fx.material({.descricao = "AGUA", .ncm = "22019000", .tipoItem = 7});
    const std::string carne = std::to_string(f.materialCarne);
    exec("UPDATE norda_mat.material SET tipo_material = 'P' WHERE codigo_material IN (" + carne + ", " +
         std::to_string(f.sal) + ")");
    exec("UPDATE norda_mat.material SET tipo_material = 'M' WHERE codigo_material IN (" + std::to_string(f.caixa) +
         ", " + std::to_string(f.agua) + ")");
    exec("INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, principal) VALUES"
         " ('10020', " + carne + ", 'CARNE INDUSTRIAL', 1), ('10010', " + carne + ", 'CARNE INDUSTRIAL 2', 1),"
         " ('00001', " + carne + ", 'CARNE INDUSTRIAL AVULSA', 0)");
    exec("INSERT INTO norda_pcp.ficha_tecnica VALUES (1, 'CHARQUE TRASEIRO'), (2, 'EMBALAGEM CHARQUE')");
    exec("UPDATE norda_ven.produto SET id_ficha_tecnica = 1, peso_liquido = 20 WHERE codigo_produto = '" + f.charque +
         "'");
    exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, codigo_material,"
         " quantidade, unidade_medida, tipo, id_ficha_tecnica_componente) VALUES"
         " (101, 1, " + carne + ", 1.2, 'KG', 'I', NULL),"
         " (102, 1, " + std::to_string(f.sal) + ", 0.05, 'KG', 'I', NULL),"
         " (103, 1, " + std::to_string(f.agua) + ", 3, 'KG', 'G', NULL),"
         " (104, 1, NULL, 1, 'KG', 'I', 2),"
         " (201, 2, " + std::to_string(f.caixa) + ", 1, 'CX', 'I', NULL),"
         " (202, 2, " + std::to_string(f.sal) + ", 0.01, 'KG', 'I', NULL)");
    fx.notaEntrada({.emissao = mes + "-10"}).item({.produto = f.charque, .quantidade = "20", .valorUnitario = "31.00"});
    return f;
}

} // namespace efdtest
