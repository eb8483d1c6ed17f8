-- The assessment books: 100 pages a book, a following book starting at page 2, and the maker's
-- label of their page footers.
UPDATE norda.config_norda
   SET numero_pagina_livro_entrada = 100, pagina_inicial_livro_entrada = 2,
       texto_fabricante_relatorio = 'Norda - Sistemas Corporativos';
