-- the host's system catalog on an instance
create table ST_Version(DBVersion varchar(20), SoftVersion varchar(20));
insert into ST_Version values (' 3.1 ', '3.1.2');
create table ST_ACCOUNT(CACC_ID varchar(10), CACC_NAME varchar(60), cProductType varchar(10), FVersion varchar(20));
insert into ST_ACCOUNT values ('001', '杭州示例商贸有限公司', '1', '3.0');
insert into ST_ACCOUNT values ('002', '宁波示例制造有限公司', '1', '3.1');
insert into ST_ACCOUNT values ('003', '未建库的账套', '1', '3.0');
create table ST_UPDATETAB(TAB_NAME varchar(60));
create table ZB_TEMPLATE(DQID varchar(10), CODE varchar(20), NAME varchar(60), RATE integer);
insert into ZB_TEMPLATE values ('33', 'OLD', '旧模板', 0);
insert into ZB_TEMPLATE values ('44', 'B01', '其他地区模板', 17);
