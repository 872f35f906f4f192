-- Checks of the demo data (superuser); everything is rolled back.
\set ON_ERROR_STOP 1
BEGIN;
\ir funcoes.sql

-- Every flag is set by some category.
SELECT pg_temp.afirma(bool_or(confere_faturamento = 1) AND bool_or(informa_classificacao_graos = 1)
                      AND bool_or(utiliza_ctrl_pesagem_parcial = 1) AND bool_or(pesagem_local_embarque = 1)
                      AND bool_or(informa_doc_controle = 1) AND bool_or(conferir_peso_bruto = 1)
                      AND bool_or(conferir_tara = 1), 'categories exercise every flag')
  FROM zanto_pec.categoria_pesagem;
-- A divergent weighing, a released one, a billed one, a pending exit.
SELECT pg_temp.afirma(EXISTS (SELECT 1 FROM zanto_ven.romaneio GROUP BY id_pesagem
                               HAVING sum(COALESCE(diferenca_peso, 0)) <> 0 AND max(data_liberacao_peso) IS NULL),
                      'a divergent weighing');
SELECT pg_temp.afirma(EXISTS (SELECT 1 FROM zanto_ven.romaneio WHERE data_liberacao_peso IS NOT NULL), 'a released one');
SELECT pg_temp.afirma(EXISTS (SELECT 1 FROM zanto_ven.pedido WHERE situacao = 'F'), 'a billed order');
SELECT pg_temp.afirma(EXISTS (SELECT 1 FROM zanto_pec.pesagem_item WHERE data_saida IS NOT NULL AND data_entrada IS NULL),
                      'a pending exit');
-- Every pending weighing can be completed: a tare cannot follow a gross weight, so none has
-- a gross weight without its tare (two-stage weighings keep their first gross apart).
SELECT pg_temp.afirma(NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem
                                   WHERE COALESCE(cancelado, 0) = 0 AND COALESCE(peso_bruto, 0) <> 0
                                     AND COALESCE(tara, 0) = 0),
                      'pending weighings completable in the tare-then-gross order');
-- The workstation's scale, by the loading query's joins and default-item rule.
SELECT pg_temp.afirma(count(*) = 1 AND min(COALESCE(pbi.comunicacao, '')) = 'I' AND min(pbi.ip) = '127.0.0.1'
                      AND min(pbi.ip_porta) = 4001 AND min(COALESCE(b.rotina, 'G')) = 'G'
                      AND min(COALESCE(pbi.posicoes_peso, p.posicoes_peso)) = 5
                      AND min(COALESCE(pbi.inicio_string, p.inicio_string)) = 2
                      AND min(COALESCE(pbi.fim_string, p.fim_string)) = 13, 'DEMO-BALANCA scale configuration')
  FROM zanto_pcp.parametro_balanca p
  LEFT JOIN zanto_pcp.parametro_balanca_item pbi ON pbi.id_parametro_balanca = p.id_parametro_balanca
  LEFT JOIN zanto_pcp.balanca b ON b.id_balanca = pbi.id_balanca
 WHERE p.estacao = 'DEMO-BALANCA' AND p.codigo_empresa = 1 AND COALESCE(pbi.padrao, 1) = 1;
-- Sequences continue after the demo rows.
SELECT pg_temp.afirma(nextval('zanto_pec.sq_pesagem') > (SELECT max(id_pesagem) FROM zanto_pec.pesagem),
                      'weighing sequence after the demo rows');
-- Moving the demo to a later day keeps the pending list of the last seven days filled.
UPDATE zanto_demo.ancora SET data_base = data_base - 30;
SELECT pg_temp.afirma(zanto_demo.atualizar_datas() = 30, 'dates shifted by 30 days');
SELECT pg_temp.afirma((SELECT max(data_criacao) FROM zanto_pec.pesagem) = current_date + 30, 'creation days shifted');
SELECT pg_temp.afirma((SELECT count(*) FROM zanto_pec.pesagem WHERE data_alteracao IS NOT NULL) = 0,
                      'the shift leaves the last-change stamp alone');
SELECT pg_temp.afirma(zanto_demo.atualizar_datas() = 0, 'second call shifts nothing');
ROLLBACK;
