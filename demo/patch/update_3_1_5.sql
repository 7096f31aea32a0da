-- account-set structure of 3.1.5 (the stand-in speaks SQLite)
create table if not exists GL_NOTE(ID integer primary key, TXT varchar(40))
GO
insert into GL_NOTE(TXT) values ('3.1.5')
GO
update BT_ZTINFO set cVersion='3.1.5'
GO
-- a batch that fails: rolled back and logged, the run still ends with its success message
insert into GL_MISSING values (1)
GO
