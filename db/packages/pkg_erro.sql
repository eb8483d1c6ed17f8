-- User messages for the server's error texts. A text that matches no pattern is passed through.
CREATE SCHEMA IF NOT EXISTS pkg_erro;

CREATE TABLE pkg_erro.mensagem (
    ordem    integer PRIMARY KEY,
    padrao   text NOT NULL,   -- a regular expression over the error text
    mensagem text NOT NULL
);

INSERT INTO pkg_erro.mensagem (ordem, padrao, mensagem) VALUES
    (10, 'duplicate key value violates unique constraint', 'Registro já cadastrado!'),
    (20, 'violates foreign key constraint .* is still referenced', 'Registro possui dependentes e não pode ser excluído!'),
    (30, 'violates foreign key constraint', 'Registro relacionado não encontrado!'),
    (40, 'null value in column "([^"]*)"', 'Campo obrigatório não informado: \1'),
    (50, 'value too long for type', 'Valor maior que o tamanho do campo!'),
    (60, 'could not obtain lock|lock timeout|deadlock detected', 'Registro bloqueado por outro usuário. Tente novamente.');

CREATE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
    m text[];
BEGIN
    IF p_erro IS NULL THEN
        RETURN NULL;
    END IF;
    FOR r IN SELECT padrao, mensagem FROM pkg_erro.mensagem ORDER BY ordem LOOP
        m := regexp_match(p_erro, r.padrao);
        IF m IS NOT NULL THEN
            RETURN replace(r.mensagem, '\1', coalesce(m[1], ''));
        END IF;
    END LOOP;
    RETURN p_erro;
END;
$$;
