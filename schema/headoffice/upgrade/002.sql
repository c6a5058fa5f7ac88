-- Brings a head-office database of schema version 1 to version 2.
-- "@create Table" makes that table, with its indexes, exactly as the current schema files
-- define it; "@seed NN_name.seed.sql" runs that seed file; other lines are plain statements.
@create HY_Member
@create HY_AttachCard
@create HY_CardImage
@create HY_JFAgioCardDetail
@create HY_JiCiCardDetail
@create HY_QianYueKF
@create HY_CardValueOpLog
@create HY_ClientService
@create HY_InitInfo
