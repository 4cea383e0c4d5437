-- Station kinds: shelves, pots, fryers, the oven, boards, counters and the service window.
local function pantry(component, name)
  return { id = "pantry_" .. component, name = name, kind = "supply", component = component,
           tint = { 0.78, 0.66, 0.48 } }
end
local function rack(id, container, name)
  return { id = id, name = name, kind = "supply", container = container, tint = { 0.70, 0.72, 0.76 } }
end

return {
  stations = {
    pantry("tea", "Tea tin"),
    pantry("rice", "Rice sack"),
    pantry("pasta", "Pasta box"),
    pantry("lentils", "Lentil sack"),
    pantry("sauce", "Tomato crate"),
    pantry("onions", "Onion basket"),
    pantry("ful", "Bean sack"),
    pantry("salad", "Vegetable crate"),
    pantry("falafel", "Taameya paste"),
    pantry("filling", "Filling tub"),
    pantry("pickles", "Pickle barrel"),
    rack("rack_cups", "cup", "Cup rack"),
    rack("rack_bowls_s", "bowl_small", "Small bowls"),
    rack("rack_rolls", "roll", "Roll basket"),
    rack("rack_loaves", "bread_loaf", "Loaf basket"),
    rack("rack_sides", "side_plate", "Side plates"),
    rack("rack_cans", "can", "Drinks fridge"),
    { id = "kettle", name = "Kettle", kind = "drinks", component = "tea", start = 0.5, cook = 8, burn = 12,
      portions = 4, electric = true, tint = { 0.75, 0.78, 0.82 } },
    { id = "pot_rice", name = "Rice pot", kind = "pot", component = "rice", start = 0.6, cook = 10, burn = 14,
      portions = 6, tint = { 0.55, 0.56, 0.58 } },
    { id = "pot_pasta", name = "Pasta pot", kind = "pot", component = "pasta", start = 0.6, cook = 10, burn = 14,
      portions = 6, tint = { 0.55, 0.56, 0.58 } },
    { id = "pot_lentils", name = "Lentil pot", kind = "pot", component = "lentils", start = 0.6, cook = 10,
      burn = 14, portions = 6, tint = { 0.55, 0.56, 0.58 } },
    { id = "pot_sauce", name = "Sauce pot", kind = "pot", component = "sauce", start = 0.6, cook = 10, burn = 14,
      portions = 6, tint = { 0.62, 0.30, 0.25 } },
    { id = "fryer_onions", name = "Onion fryer", kind = "fryer", component = "onions", start = 0.6, cook = 6,
      burn = 10, manual = 0, portions = 6, tint = { 0.45, 0.42, 0.38 } },
    { id = "fryer_falafel", name = "Taameya fryer", kind = "fryer", component = "falafel", start = 0.6, cook = 7,
      burn = 10, portions = 6, electric = true, tint = { 0.45, 0.42, 0.38 } },
    { id = "pot_ful", name = "Ful pot", kind = "pot", component = "ful", start = 0.6, manual = 0, cook = 12,
      burn = 16, portions = 6, tint = { 0.50, 0.40, 0.30 } },
    { id = "salad_board", name = "Chopping board", kind = "pot", component = "salad", manual = 5, portions = 6,
      tint = { 0.72, 0.56, 0.36 } },
    { id = "tray_filling", name = "Filling tray", kind = "pot", component = "filling", start = 0.6, cook = 6,
      burn = 12, portions = 4, tint = { 0.60, 0.50, 0.40 } },
    { id = "jar_pickles", name = "Pickle jar", kind = "pot", component = "pickles", start = 0.5, cook = 3,
      burn = 30, portions = 6, tint = { 0.62, 0.72, 0.40 } },
    { id = "oven", name = "Oven", kind = "oven", cook = 10, burn = 12, electric = true, tint = { 0.35, 0.33, 0.32 } },
    { id = "assembly", name = "Assembly counter", kind = "assembly", slots = 2, tint = { 0.86, 0.84, 0.78 } },
    { id = "window", name = "Service window", kind = "service", tint = { 0.40, 0.58, 0.62 } },
    { id = "counter_a", name = "Counter", kind = "counter", slots = 2, tint = { 0.80, 0.78, 0.72 } },
    { id = "spare_counter", name = "Spare counter", kind = "counter", slots = 2, tint = { 0.80, 0.78, 0.72 } },
    { id = "trash", name = "Bin", kind = "trash", tint = { 0.30, 0.34, 0.30 } },
  },
}
