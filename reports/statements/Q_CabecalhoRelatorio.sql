-- What the trip-closing statement's page header and footer name when the
-- statement has no rows: the same four columns as the report statements
-- compute them, from the same parameters.
SELECT TRIM(USER) USUARIO,
       (:DATA_INICIAL || ' à ' || :DATA_FINAL) P_PERIODO,
       DECODE(NVL(:CODIGO_EMPRESA, 0), 0,'<Todas>',(SELECT  E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA E WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ) ) P_EMPRESA,
       DECODE(:TODOS_ROMANEIOS, 1, '<Todos>',
              (SELECT LISTAGG(K.NUMERO, ', ' ON OVERFLOW TRUNCATE '...' WITH COUNT) WITHIN GROUP (ORDER BY K.NUMERO)
                 FROM (SELECT DISTINCT NUMERO FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 1) K)) P_ROMANEIO
FROM DUAL
