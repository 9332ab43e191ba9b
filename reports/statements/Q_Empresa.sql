-- Companies the session's user may choose in the trip-closing dialog. The
-- shown text is the code in the number format '09' (a sign blank and two
-- digits), " - " and the name; the list is sorted by that text.
SELECT *
FROM (
SELECT CODIGO_EMPRESA,
TO_CHAR(CODIGO_EMPRESA,'09')||' - '||RAZAO_SOCIAL RAZAO_SOCIAL
FROM ALVOR_FIS.EMPRESA
WHERE ALVOR.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1
)
ORDER BY RAZAO_SOCIAL
