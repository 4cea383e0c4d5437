-- What a pressed button does (the UI screens fill this in).
return {
  press = function(id) return id end,
}
