if not exists(select * from syscolumns  where id=object_id(N'[dbo].[BT_ZTINFO]') and name in('bUpdate'))
alter table BT_ZTINFO add bUpdate varchar(1)
