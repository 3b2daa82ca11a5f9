-- The demo's product database, loaded on top of tools/testdb/schema.sql
-- (which makes the tables, the splitter's login and the row
-- "LatePreProcess"): three accounts that may print AP checks. The demo's
-- check run also pays from OLD900, which "VEZAcnts" does not know, so the
-- splitter sets that account's pages aside.
USE dizirozered;

INSERT INTO VEZAcnts (AccountId, AccountName) VALUES
  ('OPS100', 'Operating account'),
  ('PAY200', 'Payroll clearing'),
  ('REF300', 'Customer refunds');

INSERT INTO AccForms (AccountID, Action, FormName) VALUES
  ('OPS100', 'AP', 'Standard check'),
  ('PAY200', 'AP', 'Standard check'),
  ('REF300', 'AP', 'Refund check');

UPDATE configuration SET data = 'False' WHERE identifier = 'LatePreProcess';
