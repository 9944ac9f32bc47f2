# What kestrel_check_module_borders would write for: low; high DEPENDS low
# side PRIVATE X11::X11.
set(modules "low;high;side")
set(module_low_folder "low")
set(module_low_declared "")
set(module_low_allowed "low")
set(module_high_folder "high")
set(module_high_declared "low;side;X11")
set(module_high_allowed "high;low;side;X11")
set(module_side_folder "side")
set(module_side_declared "")
set(module_side_allowed "side")
