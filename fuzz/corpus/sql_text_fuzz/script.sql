insert into t values(1)
GO
-- c
 go 
select 1