-- One typed packing-list number is a trip emitted within the period. The
-- number arrives as text as the user typed it; the database converts it when
-- comparing with the numeric trip key.
SELECT t.sequencial_romaneio
FROM alvor_ven.romaneio t
WHERE t.sequencial_romaneio = :sequencial_romaneio
AND trunc(t.data) BETWEEN :data_inicial AND :data_final
