-- The records of the screenshots (scripts/screenshot.sh, scripts/wine-screenshots.sh).
INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) VALUES
  ('ATSF', 2926, 'Steam', 385, '4-8-4 Northern, brass, DCC sound'),
  ('UP', 844, 'Steam', 310, '4-8-4 FEF-3, smoke unit'),
  ('BNSF', 5120, 'Diesel', 165, 'GE Dash 9-44CW, heritage II paint'),
  ('PRR', 477938, 'Caboose', 42, 'N5c cabin car, weathered'),
  ('NYC', 174331, 'Boxcar', 28, '40 ft steel, kit-built'),
  ('GATX', 17230, 'Tank car', 34, '8,000 gallon, black'),
  ('SP', 99143, 'Flat car', 31, 'Lumber load, needs new couplers'),
  ('CNW', 170544, 'Hopper', 37, 'PS-2 two-bay, yellow'),
  ('MILW', 84211, 'Reefer', 29, 'Wood sides, ice hatches');
