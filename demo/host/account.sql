-- one account set's catalog
create table BT_ZTINFO(cName varchar(60), cVersion varchar(20));
insert into BT_ZTINFO values ('示例', '3.1.2');
create table ST_DQ(cID varchar(10));
